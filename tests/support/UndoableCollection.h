#pragma once

// Test helper: a drawing's live collection with its undo manager attached, the way the program
// holds one. Tests bind its parts by name:
//
//     UndoableCollection drawing(PdfDocument::openBytes(blankPdf(2), "plan.pdf"));
//     auto& [doc, undo, c] = drawing;
//
// The undo manager outlives the collection that pushes onto it.

#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <utility>

struct UndoableCollection
{
    explicit UndoableCollection(PdfDocument document) : doc(std::move(document)), collection(doc)
    {
        collection.setUndoManager(&undo);
    }

    UndoableCollection(const UndoableCollection&) = delete;
    UndoableCollection& operator=(const UndoableCollection&) = delete;

    PdfDocument doc;
    UndoManager undo;
    MarkupCollection collection;
};
