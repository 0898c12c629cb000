#pragma once

#include "platform/gui/DialogTemplate.h"

#include <span>

// The program's dialog templates, each under its resource number.
extern const DialogTemplate kAboutDialogTemplate; // 1

// Every template, for the checks that build them all.
std::span<const DialogTemplate* const> AllDialogTemplates();
