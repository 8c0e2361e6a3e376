#include "SheetSidebarModel.h"

#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

SheetSidebarModel::SheetSidebarModel(const PdfDocument& document, QObject* parent)
    : QObject(parent), m_document(document)
{
    // Labels arriving from the worker are shown together, a few times a second.
    m_batch.setSingleShot(true);
    m_batch.setInterval(100);
    connect(&m_batch, &QTimer::timeout, this, &SheetSidebarModel::changed);
    refresh();
}

SheetSidebarModel::~SheetSidebarModel()
{
    if (m_cancelled)
        m_cancelled->store(true);
}

void SheetSidebarModel::refresh()
{
    ++m_generation;
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    m_pending = 0;
    m_unread.clear();
    m_batch.stop();
    m_sheets.clear();
    QList<int> unnamed;
    const int count = m_document.isNull() ? 0 : m_document.pageCount();
    for (int i = 0; i < count; ++i) {
        SheetInfo info;
        info.pageIndex = i;
        try {
            info.label = SheetIndexer::quickLabel(m_document.page(i));
            if (!info.label)
                unnamed.append(i);
        } catch (...) {
        }
        m_sheets.append(info);
    }
    if (!unnamed.isEmpty())
        readTitleBlocks(unnamed);
    emit changed();
}

void SheetSidebarModel::readTitleBlocks(const QList<int>& pageIndices)
{
    // The worker never touches the open document: it reads its own copy, from the
    // document's content snapshot (shared with the panes' linework readers).
    QByteArray bytes;
    try {
        bytes = m_document.contentSnapshot();
    } catch (const PdfError&) {
        return; // those sheets keep "Sheet n"
    }
    m_pending = int(pageIndices.size());
    m_unread = QSet<int>(pageIndices.cbegin(), pageIndices.cend());
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    const int generation = m_generation;
    const QString name = m_document.displayName();
    QPointer<SheetSidebarModel> self(this);
    QThreadPool::globalInstance()->start([bytes, pageIndices, cancelled, generation, name, self] {
        std::optional<PdfDocument> copy;
        try {
            copy = PdfDocument::openBytes(bytes, name);
        } catch (const PdfError&) {
        }
        for (const int index : pageIndices) {
            if (cancelled->load())
                return;
            std::optional<QString> label;
            try {
                if (copy)
                    label = SheetIndexer::label(copy->page(index));
            } catch (...) {
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, index, label] {
                    if (self)
                        self->arrived(generation, index, label);
                },
                Qt::QueuedConnection);
        }
    });
}

void SheetSidebarModel::arrived(int generation, int pageIndex, const std::optional<QString>& label)
{
    if (generation != m_generation || pageIndex < 0 || pageIndex >= m_sheets.size())
        return;
    --m_pending;
    // A sheet read on request already holds its label.
    if (!m_unread.remove(pageIndex) || !label)
        return;
    m_sheets[pageIndex].label = label;
    if (m_pending == 0) {
        m_batch.stop();
        emit changed();
    } else if (!m_batch.isActive()) {
        m_batch.start();
    }
}

std::optional<QString> SheetSidebarModel::label(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= m_sheets.size())
        return std::nullopt;
    if (m_unread.remove(pageIndex)) {
        try {
            m_sheets[pageIndex].label = SheetIndexer::label(m_document.page(pageIndex));
        } catch (...) {
        }
        if (m_sheets[pageIndex].label)
            emit changed();
    }
    return m_sheets[pageIndex].label;
}

QString SheetSidebarModel::name(const SheetInfo& sheet)
{
    if (sheet.label)
        return *sheet.label;
    return tr("Sheet %1").arg(sheet.pageIndex + 1);
}
