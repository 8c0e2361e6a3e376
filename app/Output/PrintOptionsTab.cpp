/*
 * The print dialog's options tab: its controls write each choice straight into the shared
 * PrintSettings, then refresh re-derives the summary, range warning, item lines, scale field and a
 * first-page preview from those settings. Papers come from the paperLookup hook when one is
 * installed, else from the named printer, or from a fixed list when there is no printer name.
 * While the tab is shown, a 400 ms timer runs syncWithPrinter, which rebuilds the paper menu when
 * the printer changes or the list is still empty. Papers are kept portrait in points, and
 * orientation is held apart in m_landscape.
 */
#include "PrintOptionsTab.h"

#include "Export/Flattener.h"
#include "Export/PrintLayout.h"
#include "MarkupModel/PageSpace.h"
#include "Pdf/PdfError.h"
#include "Persistence/MarkupCollection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Longest side of the preview image in pixels; the label is 8 larger to leave a border around it.
constexpr int previewSide = 200;

// Sizes are stored portrait, so a size of 842 × 595 points is kept as 595 × 842; the orientation
// buttons alone decide landscape. The title falls back to the key when the size has no name.
PrintSettings::Paper paperOf(const QPageSize& size, const QMarginsF& margins)
{
    const QString title = size.name().isEmpty() ? size.key() : size.name();
    QSizeF points = size.sizePoints();
    if (points.width() > points.height())
        points.transpose();
    return {size.key(), title, points, margins};
}

QLabel* smallLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont small = label->font();
    // 85% of the widget's own font, for the secondary lines.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

// The id is what QButtonGroup::checkedId later returns, so callers give ids that match the mapping
// in scopeChanged and orientationChanged.
QPushButton* segment(QWidget* parent, QButtonGroup* group, int id, const QString& text, const QString& name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setAccessibleName(text);
    group->addButton(button, id);
    return button;
}

} // namespace

// When this hook is set, remakePapers asks it instead of systemPapers.
PrintOptionsTab::PaperLookup& PrintOptionsTab::paperLookup()
{
    static PaperLookup lookup;
    return lookup;
}

// An unknown printer gives an empty list, which remakePapers shows as a disabled placeholder.
// Every usable size of a known printer is set on a probe printer, so its layout reports that
// printer's minimum margins for that paper.
QList<PrintSettings::Paper> PrintOptionsTab::systemPapers(const QString& printerName)
{
    QList<PrintSettings::Paper> papers;
    if (printerName.isEmpty()) {
        // A PDF file has no printer to ask: the usual drawing and office papers, printable
        // to their edges.
        for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A2, QPageSize::A1,
                                               QPageSize::A0, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid})
            papers.append(paperOf(QPageSize(id), QMarginsF()));
        return papers;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return papers;
    QPrinter probe(info, QPrinter::ScreenResolution);
    for (const QPageSize& size : info.supportedPageSizes()) {
        // Sizes without a key or an area can't be matched or placed, so they are left out.
        if (!size.isValid() || size.key().isEmpty() || size.sizePoints().isEmpty())
            continue;
        probe.setPageSize(size);
        QPageLayout layout = probe.pageLayout();
        layout.setUnits(QPageLayout::Point);
        papers.append(paperOf(size, layout.minimumMargins()));
    }
    return papers;
}

// build must come before syncWithPrinter, which reads m_paper and m_scale. The timer is only
// created here; showEvent starts it.
PrintOptionsTab::PrintOptionsTab(std::shared_ptr<PrintSettings> settings,
                                 std::shared_ptr<const MarkupCollection> collection, const QPrinter& printer,
                                 std::function<QString()> currentPrinter, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_collection(std::move(collection)),
      m_currentPrinter(std::move(currentPrinter))
{
    setObjectName(QStringLiteral("printOptionsTab"));
    setWindowTitle(tr("Ambrelith"));
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    // The printer's own paper, in points; it is the first choice in remakePapers and the fallback
    // in paper() when there is no list.
    m_startPaper = paperOf(layout.pageSize(), layout.minimumMargins());
    m_landscape = layout.orientation() == QPageLayout::Landscape;
    build();
    m_timer = new QTimer(this);
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, [this] { syncWithPrinter(); });
    syncWithPrinter();
}

PrintOptionsTab::~PrintOptionsTab() = default;

void PrintOptionsTab::build()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Puts the caption in column 0 of the current row, so it is called before the control's row is
    // added with row++.
    const auto label = [this, grid, &row](const QString& text, QWidget* control) {
        auto* caption = new QLabel(text, this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setBuddy(control);
        grid->addWidget(caption, row, 0);
    };

    // Sheets: three buttons that read as one segmented control.
    m_scopeGroup = new QButtonGroup(this);
    m_scopeGroup->setExclusive(true);
    auto* scopeRow = new QHBoxLayout();
    // No spacing, so the buttons touch like one segmented control.
    scopeRow->setSpacing(0);
    scopeRow->addWidget(segment(this, m_scopeGroup, 0, tr("All sheets"), QStringLiteral("printAllSheets")));
    scopeRow->addWidget(segment(this, m_scopeGroup, 1, tr("This sheet (%1)").arg(m_settings->currentSheetTitle),
                                QStringLiteral("printThisSheet")));
    QPushButton* some = segment(this, m_scopeGroup, 2, tr("Sheets…"), QStringLiteral("printSomeSheets"));
    some->setEnabled(m_settings->pageCount > 1);
    scopeRow->addWidget(some);
    scopeRow->addStretch(1);
    // The cast relies on the Scope values being 0, 1 and 2 in the order scopeChanged maps them:
    // all, this sheet, custom.
    m_scopeGroup->button(static_cast<int>(m_settings->scope))->setChecked(true);
    label(tr("Sheets:"), m_scopeGroup->button(0));
    grid->addLayout(scopeRow, row++, 1);

    m_range = new QLineEdit(m_settings->rangeText, this);
    m_range->setObjectName(QStringLiteral("printRange"));
    m_range->setPlaceholderText(QStringLiteral("1-3, 5, 8-"));
    m_range->setAccessibleName(tr("Sheet range"));
    m_range->setFixedWidth(180);
    // The range is only typed in for the custom scope; scopeChanged keeps this in step.
    m_range->setEnabled(m_settings->scope == PrintSettings::Scope::custom);
    grid->addWidget(m_range, row++, 1, Qt::AlignLeft);

    m_rangeWarning = smallLabel(this, QStringLiteral("printRangeWarning"));
    QPalette red = m_rangeWarning->palette();
    red.setColor(QPalette::WindowText, QColor(200, 30, 30));
    m_rangeWarning->setPalette(red);
    m_rangeWarning->hide();
    grid->addWidget(m_rangeWarning, row++, 1);

    auto* boxes = new QHBoxLayout();
    boxes->setSpacing(16);
    m_markups = new QCheckBox(tr("Print markups"), this);
    m_markups->setObjectName(QStringLiteral("printMarkups"));
    m_markups->setChecked(m_settings->printsMarkups);
    m_watermark = new QCheckBox(tr("Print watermark"), this);
    m_watermark->setObjectName(QStringLiteral("printWatermark"));
    m_watermark->setChecked(m_settings->printsWatermarks);
    // With no watermarks in the drawing there is nothing for this box to switch.
    m_watermark->setEnabled(m_settings->hasWatermarks);
    boxes->addWidget(m_markups);
    boxes->addWidget(m_watermark);
    boxes->addStretch(1);
    grid->addLayout(boxes, row++, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 2);

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("printPaper"));
    m_paper->setAccessibleName(tr("Paper"));
    label(tr("Paper:"), m_paper);
    grid->addWidget(m_paper, row++, 1, Qt::AlignLeft);

    m_orientationGroup = new QButtonGroup(this);
    m_orientationGroup->setExclusive(true);
    auto* orientationRow = new QHBoxLayout();
    orientationRow->setSpacing(0);
    orientationRow->addWidget(segment(this, m_orientationGroup, 0, tr("Portrait"), QStringLiteral("printPortrait")));
    orientationRow->addWidget(segment(this, m_orientationGroup, 1, tr("Landscape"), QStringLiteral("printLandscape")));
    orientationRow->addStretch(1);
    m_orientationGroup->button(m_landscape ? 1 : 0)->setChecked(true);
    grid->addLayout(orientationRow, row++, 1);

    auto* sizeRow = new QHBoxLayout();
    sizeRow->setSpacing(6);
    m_scaling = new QComboBox(this);
    m_scaling->setObjectName(QStringLiteral("printScaling"));
    m_scaling->setAccessibleName(tr("Size"));
    // The item order is the order scalingChanged maps: 0 fit, 1 shrink, 2 fixed scale.
    m_scaling->addItems({tr("Fit to page"), tr("Shrink oversized sheets"), tr("Scale")});
    m_scale = new QLineEdit(QStringLiteral("100"), this);
    m_scale->setObjectName(QStringLiteral("printScale"));
    m_scale->setAccessibleName(tr("Scale in percent"));
    m_scale->setAlignment(Qt::AlignRight);
    m_scale->setFixedWidth(56);
    // Disabled, the field shows the scale the fitting rule gives; refresh keeps it up to date
    // until "Scale" is chosen.
    m_scale->setEnabled(false);
    sizeRow->addWidget(m_scaling);
    sizeRow->addWidget(m_scale);
    sizeRow->addWidget(new QLabel(QStringLiteral("%"), this));
    sizeRow->addStretch(1);
    label(tr("Size:"), m_scaling);
    grid->addLayout(sizeRow, row++, 1);

    m_turn = new QCheckBox(tr("Turn sheets to fit the paper"), this);
    m_turn->setObjectName(QStringLiteral("printTurn"));
    m_turn->setChecked(m_settings->autoRotates);
    grid->addWidget(m_turn, row++, 1);

    m_summary = smallLabel(this, QStringLiteral("printSummary"));
    m_summary->setWordWrap(true);
    m_summary->setMaximumWidth(360);
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    grid->addWidget(m_summary, row++, 0, 1, 2);

    m_items = smallLabel(this, QStringLiteral("printItems"));
    m_items->setForegroundRole(QPalette::PlaceholderText);
    grid->addWidget(m_items, row++, 0, 1, 2);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("printPreview"));
    m_preview->setAccessibleName(tr("Preview of the first page"));
    m_preview->setFixedSize(previewSide + 8, previewSide + 8);
    m_preview->setAlignment(Qt::AlignCenter);
    // Added last so that row is the full row count and the preview spans every row in column 2.
    grid->addWidget(m_preview, 0, 2, row, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);

    // These signals fire only on user actions, not on setText or setCurrentIndex, so remakePapers
    // can set the menu without starting paperChanged; syncWithPrinter refreshes afterwards
    // instead.
    connect(m_scopeGroup, &QButtonGroup::idClicked, this, [this] { scopeChanged(); });
    connect(m_range, &QLineEdit::textEdited, this, [this] { rangeEdited(); });
    connect(m_markups, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->printsMarkups = on;
        refresh();
    });
    connect(m_watermark, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->printsWatermarks = on;
        refresh();
    });
    connect(m_paper, &QComboBox::activated, this, [this] { paperChanged(); });
    connect(m_orientationGroup, &QButtonGroup::idClicked, this, [this] { orientationChanged(); });
    connect(m_scaling, &QComboBox::activated, this, [this] { scalingChanged(); });
    connect(m_scale, &QLineEdit::textEdited, this, [this] { scaleEdited(); });
    connect(m_turn, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->autoRotates = on;
        refresh();
    });
}

// Syncs at once so the tab is current when it appears, then keeps polling only while it is
// visible.
void PrintOptionsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncWithPrinter();
    m_timer->start();
}

void PrintOptionsTab::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void PrintOptionsTab::syncWithPrinter()
{
    // With no printer callback the name is empty, which gives the fixed paper list.
    const QString printer = m_currentPrinter ? m_currentPrinter() : QString();
    // An empty list is asked for again every time: the printer may only now have answered.
    if (m_papers.isEmpty() || m_papersPrinter != printer)
        remakePapers(printer);
    // While the user is in the scale field, refresh is told to keep its text.
    refresh(m_scale->hasFocus());
}

// The paper shown is read before m_papers is replaced, because paper() reads both the list and the
// menu. It is matched first by id, then by a size within 1 point on each side, and otherwise the
// first paper is chosen.
void PrintOptionsTab::remakePapers(const QString& printerName)
{
    // The paper shown stays chosen when the new printer lists it.
    const std::optional<PrintSettings::Paper> shown = paper();
    m_papersPrinter = printerName;
    // The hook takes precedence over asking the system.
    m_papers = paperLookup() ? paperLookup()(printerName) : systemPapers(printerName);
    m_paper->clear();
    for (const PrintSettings::Paper& paper : std::as_const(m_papers))
        m_paper->addItem(paper.menuTitle(), paper.id);
    if (m_papers.isEmpty()) {
        // With no papers the menu holds only this disabled item, and paper() falls back to the
        // printer's starting paper.
        m_paper->addItem(tr("Set in Page setup…"));
        m_paper->setEnabled(false);
        return;
    }
    m_paper->setEnabled(true);
    const QString wanted = shown ? shown->id : m_startPaper.id;
    int index = m_paper->findData(wanted);
    if (index < 0) {
        // A paper of the same size under another name.
        const QSizeF size = shown ? shown->size : m_startPaper.size;
        for (int i = 0; i < m_papers.size() && index < 0; ++i) {
            if (std::abs(m_papers[i].size.width() - size.width()) < 1 &&
                std::abs(m_papers[i].size.height() - size.height()) < 1)
                index = i;
        }
    }
    // No match, by id or by size, selects the first paper.
    m_paper->setCurrentIndex(std::max(index, 0));
}

// Menu indices line up with m_papers because remakePapers adds the items in list order. Without a
// list, the starting paper is used if it has an area; else there is no paper and the
// size-dependent values are empty.
std::optional<PrintSettings::Paper> PrintOptionsTab::paper() const
{
    if (!m_papers.isEmpty()) {
        const int index = m_paper->currentIndex();
        if (index >= 0 && index < m_papers.size())
            return m_papers[index];
    }
    if (m_startPaper.size.width() > 0 && m_startPaper.size.height() > 0)
        return m_startPaper;
    return std::nullopt;
}

std::optional<QRectF> PrintOptionsTab::printableRect() const
{
    const std::optional<PrintSettings::Paper> chosen = paper();
    // Orientation is applied by PrintSettings; the paper itself stays portrait.
    return chosen ? PrintSettings::printableRect(*chosen, m_landscape) : std::nullopt;
}

QSizeF PrintOptionsTab::paperSize() const
{
    const std::optional<PrintSettings::Paper> chosen = paper();
    if (!chosen)
        return QSizeF();
    // Papers are stored portrait, so landscape swaps the sides: 595 × 842 becomes 842 × 595.
    return m_landscape ? chosen->size.transposed() : chosen->size;
}

std::optional<QPageLayout> PrintOptionsTab::pageLayout() const
{
    const std::optional<PrintSettings::Paper> chosen = paper();
    if (!chosen)
        return std::nullopt;
    // FuzzyMatch lets Qt take a standard size within tolerance of the points given. Margins are
    // zero.
    const QPageSize size(chosen->size, QPageSize::Point, chosen->title, QPageSize::FuzzyMatch);
    return QPageLayout(size, m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Point);
}

QString PrintOptionsTab::summaryText() const
{
    return m_settings->summaryText(printableRect());
}

void PrintOptionsTab::scopeChanged()
{
    const int id = m_scopeGroup->checkedId();
    // The inverse of the ids given to the segments in build.
    m_settings->scope = id == 2   ? PrintSettings::Scope::custom
                        : id == 1 ? PrintSettings::Scope::currentSheet
                                  : PrintSettings::Scope::allSheets;
    const bool custom = m_settings->scope == PrintSettings::Scope::custom;
    m_range->setEnabled(custom);
    // Choosing custom moves focus into the range so it can be typed straight away.
    if (custom)
        m_range->setFocus(Qt::OtherFocusReason);
    refresh();
}

void PrintOptionsTab::rangeEdited()
{
    m_settings->rangeText = m_range->text();
    refresh();
}

void PrintOptionsTab::scalingChanged()
{
    const int index = m_scaling->currentIndex();
    // The rule still in force is read before m_settings->scaling is replaced, so a fit that gives
    // 0.634 starts the scale at 63%. Without a placement the previous percent is kept.
    if (index == 2) {
        // "Scale" starts from what the rule in force gave.
        if (const std::optional<PrintLayout::Placement> placement = m_settings->firstPlacement(printableRect()))
            m_scalePercent = std::round(placement->scale * 100);
    }
    m_settings->scaling = index == 0   ? PrintLayout::Scaling::fitToPaper()
                          : index == 1 ? PrintLayout::Scaling::shrinkOversized()
                                       : PrintLayout::Scaling::fixed(m_scalePercent / 100);
    m_scale->setEnabled(index == 2);
    if (index == 2) {
        m_scale->setText(QString::asprintf("%.0f", m_scalePercent));
        m_scale->setFocus(Qt::OtherFocusReason);
        m_scale->selectAll();
    }
    refresh(index == 2);
}

void PrintOptionsTab::scaleEdited()
{
    // Text that can't be read as a percent leaves the previous scale in force until it becomes
    // readable.
    const std::optional<double> percent = PrintSettings::readScalePercent(m_scale->text());
    if (!percent)
        return;
    m_scalePercent = *percent;
    m_settings->scaling = PrintLayout::Scaling::fixed(m_scalePercent / 100);
    // The text being typed stays as typed.
    refresh(true);
}

void PrintOptionsTab::paperChanged()
{
    refresh();
}

void PrintOptionsTab::orientationChanged()
{
    m_landscape = m_orientationGroup->checkedId() == 1;
    refresh();
}

// keepScaleField is true while the user types a scale, so that refresh does not rewrite the field
// under them.
void PrintOptionsTab::refresh(bool keepScaleField)
{
    m_summary->setText(summaryText());
    m_summary->setAccessibleName(m_summary->text());
    const QString warning = m_settings->rangeWarning();
    m_rangeWarning->setText(warning);
    m_rangeWarning->setAccessibleName(warning);
    m_rangeWarning->setVisible(!warning.isEmpty());
    QStringList lines;
    for (const PrintSettings::SummaryItem& item : m_settings->summaryItems(printableRect()))
        lines.append(item.name + QStringLiteral(": ") + item.description);
    m_items->setText(lines.join(u'\n'));
    m_items->setAccessibleName(lines.join(QStringLiteral(", ")));
    // The field shows what the fitting rules give, so that "Scale" starts from it.
    if (!keepScaleField && !m_scale->isEnabled()) {
        if (const std::optional<PrintLayout::Placement> placement = m_settings->firstPlacement(printableRect()))
            m_scale->setText(QString::asprintf("%.0f", std::round(placement->scale * 100)));
    }
    refreshPreview();
}

// The key joins every input the preview depends on: the first sheet (-1 if none), paper size,
// scaling kind and factor, the three switches and the printable rectangle. An unchanged key skips
// the render, so the 400 ms timer costs little.
void PrintOptionsTab::refreshPreview()
{
    // Drawn again only when what it shows changed: the timer refreshes often.
    const std::optional<QRectF> printable = printableRect();
    const QList<int> sheets = m_settings->sheetIndices();
    const QSizeF size = paperSize();
    const PrintLayout::Scaling scaling = m_settings->scaling;
    QStringList parts = {QString::number(sheets.isEmpty() ? -1 : sheets.first()),
                         QString::number(size.width()),
                         QString::number(size.height()),
                         QString::number(static_cast<int>(scaling.kind)),
                         QString::number(scaling.factor),
                         QString::number(int(m_settings->autoRotates)),
                         QString::number(int(m_settings->printsMarkups)),
                         QString::number(int(m_settings->printsWatermarks))};
    if (printable) {
        for (const double value : {printable->x(), printable->y(), printable->width(), printable->height()})
            parts.append(QString::number(value));
    }
    const QString key = parts.join(u'|');
    if (key == m_previewKey)
        return;
    m_previewKey = key;
    m_previewImage = renderPreview(previewSide);
    m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
}

// The longer paper side becomes maxSide pixels: A4 portrait at 595 × 842 points with maxSide 200
// gives a scale of about 0.2375 and a 141 × 200 image. An invalid paper size or maxSide gives a
// null image; missing sheets, collection or printable area, a bad index, or a PdfError give a
// blank white page.
QImage PrintOptionsTab::renderPreview(int maxSide) const
{
    const QSizeF paper = paperSize();
    // Written as !(x > 0) so that NaN sizes are rejected too.
    if (!(paper.width() > 0) || !(paper.height() > 0) || maxSide < 1)
        return QImage();
    const double scale = maxSide / std::max(paper.width(), paper.height());
    const QSize pixels(std::max(1, int(std::round(paper.width() * scale))),
                       std::max(1, int(std::round(paper.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const std::optional<QRectF> printable = printableRect();
    const QList<int> sheets = m_settings->sheetIndices();
    if (!printable || sheets.isEmpty() || !m_collection)
        return image;
    const int index = sheets.first();
    const PdfDocument document = m_collection->document();
    if (document.isNull() || index < 0 || index >= document.pageCount())
        return image;
    PdfPage page;
    QSizeF sheet;
    try {
        page = document.page(index);
        // The sheet's size as exported, after the page's rotation, is what PrintLayout places on
        // the paper.
        sheet = PageSpace::exportedSize(page.rotation(), page.mediaBox());
    } catch (const PdfError&) {
        return image;
    }
    if (!(sheet.width() > 0) || !(sheet.height() > 0))
        return image;
    const PrintLayout::Placement placement =
        PrintLayout::place(sheet, *printable, m_settings->scaling, m_settings->autoRotates);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paper space is y up from the paper's lower-left corner; the image is y down.
    painter.setTransform(QTransform(scale, 0, 0, -scale, 0, pixels.height()));
    // The clip is set in paper space before the placement transform is added, so it stays the
    // printable rectangle however the sheet is scaled or turned.
    painter.setClipRect(*printable);
    painter.setTransform(placement.transform, true);
    // The sheet is drawn as printing would draw it, with the chosen markups and watermarks and the
    // page's other annotations.
    Flattener::drawSheet(
        painter, Flattener::sheet(*m_collection, index, m_settings->printsMarkups, m_settings->printsWatermarks), page,
        Flattener::foreignAnnotations(*m_collection, index));
    painter.end();
    return image;
}
