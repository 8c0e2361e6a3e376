#pragma once

#include "Export/PrintSettings.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MarkupCollection;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTimer;

// The "Ambrelith" tab of the print dialog: which sheets print, whether markups and the
// watermark print, a paper of the printer chosen in the dialog, its orientation, the
// scaling and whether sheets may turn, with a summary of how the first chosen sheet comes
// out on the paper (its drawing scale on paper included), the choices as short items, and
// a preview of the first page. Every choice goes at once into the shared settings. While
// shown it follows the dialog's printer every 0.4 s, remaking the paper list when the
// printer changes. Main thread only.
class PrintOptionsTab : public QWidget
{
    Q_OBJECT

public:
    // The papers of a printer by name, in the printer's order; the empty name is the PDF
    // file the dialog can print to. Tests install a lookup of their own; unset, the
    // system's printers are asked.
    using PaperLookup = std::function<QList<PrintSettings::Paper>(const QString& printerName)>;
    static PaperLookup& paperLookup();
    static QList<PrintSettings::Paper> systemPapers(const QString& printerName);

    // printer gives the paper and orientation to start from (and the paper to keep when a
    // printer lists none); currentPrinter names the printer the dialog shows at the moment.
    PrintOptionsTab(std::shared_ptr<PrintSettings> settings, std::shared_ptr<const MarkupCollection> collection,
                    const QPrinter& printer, std::function<QString()> currentPrinter, QWidget* parent = nullptr);
    ~PrintOptionsTab() override;

    // The paper chosen and how it lies; the printable area on it (y up, from its lower-left
    // corner), none when no paper is known.
    std::optional<PrintSettings::Paper> paper() const;
    bool isLandscape() const { return m_landscape; }
    std::optional<QRectF> printableRect() const;
    // The paper as it lies, for the job's pages.
    QSizeF paperSize() const;
    // The chosen paper and orientation as a page layout, for the document's printer to keep.
    std::optional<QPageLayout> pageLayout() const;

    const PrintSettings& settings() const { return *m_settings; }
    QString summaryText() const;
    // What the preview shows now: the first chosen page at the preview's size.
    QImage previewImage() const { return m_previewImage; }
    // The first page at most maxSide pixels long, white paper on a clear ground.
    QImage renderPreview(int maxSide) const;

    // Follows the dialog's printer and refreshes the summary and preview, as the timer does.
    void syncWithPrinter();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void remakePapers(const QString& printerName);
    void scopeChanged();
    void rangeEdited();
    void scalingChanged();
    void scaleEdited();
    void paperChanged();
    void orientationChanged();
    void refresh(bool keepScaleField = false);
    void refreshPreview();

    std::shared_ptr<PrintSettings> m_settings;
    std::shared_ptr<const MarkupCollection> m_collection;
    std::function<QString()> m_currentPrinter;

    QList<PrintSettings::Paper> m_papers;
    std::optional<QString> m_papersPrinter;
    PrintSettings::Paper m_startPaper; // the printer's paper, kept when none is listed
    bool m_landscape = false;
    double m_scalePercent = 100;

    QButtonGroup* m_scopeGroup = nullptr;
    QLineEdit* m_range = nullptr;
    QLabel* m_rangeWarning = nullptr;
    QCheckBox* m_markups = nullptr;
    QCheckBox* m_watermark = nullptr;
    QComboBox* m_paper = nullptr;
    QButtonGroup* m_orientationGroup = nullptr;
    QComboBox* m_scaling = nullptr;
    QLineEdit* m_scale = nullptr;
    QCheckBox* m_turn = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_items = nullptr;
    QLabel* m_preview = nullptr;
    QTimer* m_timer = nullptr;

    QImage m_previewImage;
    QString m_previewKey;
};
