/*
 * Selects the reactions named by a list of stems and moves them to the front of the catalogue in
 * that order.
 */
#include "catalogue/LList.h"

void LList::ChooseInOrder(const std::vector<std::string>& stems) {
    DeSelectAll();
    Node* placed = nullptr; // the last one moved to the front
    for (const std::string& stem : stems) {
        Node* node = FindByStem(stem);
        // A repeated stem is already chosen here and keeps its first place.
        if (!node || node->chosen != 0)
            continue;
        node->chosen = 1;
        Node* front = placed ? placed->next : head;
        if (node != front) {
            (node->prev ? node->prev->next : head) = node->next;
            node->next->prev = node->prev;
            Link(placed, node, front);
        }
        placed = node;
    }
}
