#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupTextAlignment.h"
#include "Widgets/BarPopUp.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class CanvasController;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The text row of the properties bar for a text box, callout, table or cloud with a note:
// text size and font, bold, italic and underline, the text colour (callouts, tables,
// clouds), then for a table its alignment, for the others the border, the bullet and
// number lists and fitting the box to its text. Every choice is one amendSelection step.
// The row keeps nothing of the markup: refresh() shows the markup as it is now.
class TextControls : public QWidget
{
    Q_OBJECT

public:
    TextControls(CanvasController& canvas, const Markup& markup, QWidget* parent = nullptr);

    // Text boxes, callouts, tables and clouds that carry a note.
    static bool appliesTo(const Markup& markup);
    void refresh(const Markup& markup);

    // The room after the "Border" caption where the bar puts the style controls' border
    // pop-up (with the border weight and pattern pop-ups when showsBorderStyle() holds).
    QWidget* borderSlot() const { return m_borderSlot; }
    // A text box with a border offers the border's weight and pattern too.
    static bool showsBorderStyle(const Markup& markup);

    // The text size pop-up, also placed by the measurement and triangle rows: the standard
    // sizes in four bands, the markup's size (12 when absent) ticked; a size off the list
    // gets a ticked item of its own at the top. Each choice is "Change text size".
    static BarPopUp* makeFontSizeMenu(CanvasController& canvas, QWidget* parent);
    static void showFontSize(BarPopUp* menu, CanvasController& canvas, const Markup& markup);
    static QList<BarPopUp::Item> fontSizeItems(CanvasController& canvas, const Markup& markup);
    static const QList<QList<double>>& fontSizeBands();

    // Left, centre and right buttons; help is the noun of their help texts ("Left — this
    // table"); set is called with the chosen alignment. showAlignment highlights current.
    static QList<QToolButton*> makeAlignmentButtons(const QString& help,
                                                    const std::function<void(MarkupTextAlignment)>& set,
                                                    QWidget* parent);
    static void showAlignment(const QList<QToolButton*>& buttons, MarkupTextAlignment current);

    // The five fonts: a title and the family stored (none for Helvetica).
    struct FontChoice
    {
        QString title;
        std::optional<QString> family;
    };
    static const QList<FontChoice>& fonts();

    BarPopUp* fontSizeMenu() const { return m_fontSize; }
    BarPopUp* fontMenu() const { return m_font; }
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* italicButton() const { return m_italic; }
    QToolButton* underlineButton() const { return m_underline; }
    BarPopUp* textColorMenu() const { return m_textColor; }
    const QList<QToolButton*>& alignmentButtons() const { return m_alignment; }
    QToolButton* bulletsButton() const { return m_bullets; }
    QToolButton* numberingButton() const { return m_numbering; }
    QToolButton* fitButton() const { return m_fit; }

private:
    CanvasController& m_canvas;
    QUuid m_markupID;
    BarPopUp* m_fontSize;
    BarPopUp* m_font;
    QToolButton* m_bold;
    QToolButton* m_italic;
    QToolButton* m_underline;
    QLabel* m_textCaption;
    BarPopUp* m_textColor;
    QList<QToolButton*> m_alignment;
    QLabel* m_borderCaption;
    QWidget* m_borderSlot;
    QWidget* m_listDivider;
    QToolButton* m_bullets;
    QToolButton* m_numbering;
    QToolButton* m_fit;
};
