#pragma once

#include "DocumentError.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AmbrelithDocument;

// Keeps the open drawings in the order they were opened, opens files as drawings (an
// already open file brings its tab forward instead), shows the Open panel, and reviews
// the drawings with unsaved changes when the program quits. Main thread only.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    using OpenCompletion = std::function<void(AmbrelithDocument* document, const std::optional<DocumentError>& error)>;

    static DocumentController& shared();

    const QList<AmbrelithDocument*>& documents() const { return m_documents; }
    // The drawing of the frontmost drawing window's selected tab.
    AmbrelithDocument* currentDocument() const;
    // The open drawing whose file is path (the same file by its canonical path).
    AmbrelithDocument* documentForPath(const QString& path) const;
    // True when a drawing has unsaved changes or text still being typed into it.
    bool hasEditedDocuments() const;

    void addDocument(AmbrelithDocument* document);
    void removeDocument(AmbrelithDocument* document);

    // Opens the file as a drawing and, with display, shows its tab. The completion runs
    // before this returns, with the drawing or with the error that kept it from opening.
    void openDocumentAt(const QString& path, bool display, const OpenCompletion& completion);

    // Commits the text being typed into any drawing, then asks about each drawing with
    // unsaved changes in turn and closes those the user answers for; didReviewAll(false)
    // as soon as the user cancels.
    void reviewUnsavedDocuments(std::function<void(bool didReviewAll)> didReviewAll);

    // Deletes every drawing without asking, when the program ends.
    void discardAll();

    // The folder the Open panel starts in: the Documents folder where it exists, else home.
    static QString openFolder();

public slots:
    // The Open panel: each chosen PDF opens as a drawing.
    void openDocument();

signals:
    void documentsChanged();

private:
    DocumentController() = default;

    QList<AmbrelithDocument*> m_documents;
};
