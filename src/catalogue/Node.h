#pragma once

#include "platform/FixedText.h"

// One reaction of the catalogue. Nodes are linked in list order and never added or
// removed after loading; sorting and shuffling only relink them.
struct Node {
    FixedText<100> rxnName{"No Reaction Name"};
    FixedText<9> fileName{"none"};
    FixedText<50> groupName{"no group"};
    FixedText<250> details{"no details"};
    int chosen = 0;
    int savedChosen = 0;
    int frames = 0;
    unsigned int menuId = 0;
    bool addedToMenu = false;
    Node* next = nullptr;
    Node* prev = nullptr;
    FixedText<100> extRxnName;
    FixedText<50> extGroupName;
    FixedText<250> extDetails;
};

// The texts of one table row as loaded, kept untouched as the template of a reaction.
struct TemplateEntry {
    FixedText<100> rxnName;
    FixedText<9> fileName;
    FixedText<50> groupName;
    FixedText<250> details;
};
