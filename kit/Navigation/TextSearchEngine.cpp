#include "TextSearchEngine.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

TextSearchEngine::TextSearchEngine(QByteArray snapshot, QString name)
    : m_snapshot(std::move(snapshot)), m_name(std::move(name))
{
}

int TextSearchEngine::pageCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_pages.size());
}

std::optional<QList<TextSearchMatch>> TextSearchEngine::find(const QString& query, const std::function<bool()>& stop)
{
    const std::lock_guard lock(m_mutex);
    // The copy is opened on this thread, with its context, only while a sheet's text is
    // still to be read; it goes with the find, since it belongs to this thread.
    std::optional<PdfDocument> copy;
    const auto open = [&]() -> bool {
        if (!copy) {
            try {
                copy = PdfDocument::openBytes(m_snapshot, m_name);
            } catch (const PdfError&) {
                copy = PdfDocument();
            }
        }
        return !copy->isNull();
    };
    if (!m_opened) {
        m_opened = true;
        if (open())
            m_pages.resize(copy->pageCount());
    }
    QList<TextSearchMatch> matches;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (stop && stop())
            return std::nullopt;
        if (!m_pages[i]) {
            QList<PdfTextChar> chars;
            if (open()) {
                try {
                    chars = copy->page(i).textChars();
                } catch (const PdfError&) {
                }
            }
            m_pages[i] = PageText::fromChars(chars);
        }
        matches.append(m_pages[i]->find(query, i));
    }
    return matches;
}
