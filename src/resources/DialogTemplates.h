#pragma once

#include "platform/gui/DialogTemplate.h"

#include <span>

// The program's dialog templates, each under its resource number.
extern const DialogTemplate kAboutDialogTemplate;  // 1
extern const DialogTemplate kStartDialogTemplate;  // 601
extern const DialogTemplate kSelectDialogTemplate; // 2
extern const DialogTemplate kSaveDialogTemplate;   // 4
extern const DialogTemplate kDeleteDialogTemplate; // 5
extern const DialogTemplate kModifyDialogTemplate; // 230
extern const DialogTemplate kOptionsDialogTemplate; // 6

// Every template, for the checks that build them all.
std::span<const DialogTemplate* const> AllDialogTemplates();
