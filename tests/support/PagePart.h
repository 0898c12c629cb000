#pragma once

#include "shell/MainDialog.h"

#include <gtest/gtest.h>

// A widget of the reaction page found by its object name.
template <class Widget> Widget* PagePart(const MainDialog* page, const char* name) {
    auto* part = page->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(part, nullptr) << "the page has no " << name;
    return part;
}
