#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// The choices under the export panel's name field: all sheets or this one, flattened or
// live. Owns its view until the panel takes it; every change calls onChange, which
// writes the matching file name into the panel.
class ExportPanelAccessory : public QObject
{
    Q_OBJECT

public:
    enum class Scope { wholeSet, currentSheet };

    // The sheet choice is offered only when allowsSheetChoice (a drawing of several sheets).
    ExportPanelAccessory(const QString& sheetTitle, bool allowsSheetChoice, QObject* parent = nullptr);
    ~ExportPanelAccessory() override;

    Scope scope() const { return m_scope; }
    bool flattens() const { return m_flattens; }
    // The view handed to the panel; the panel's layout then owns it.
    QWidget* view() const { return m_view; }
    QPushButton* allSheetsButton() const { return m_allSheets; }
    QPushButton* thisSheetButton() const { return m_thisSheet; }
    QCheckBox* flattenCheckbox() const { return m_flatten; }
    QLabel* explanation() const { return m_explanation; }

    static QString flattenedExplanation();
    static QString liveExplanation();

    std::function<void()> onChange;

private:
    void scopeChanged();
    void flattenChanged();

    Scope m_scope = Scope::wholeSet;
    bool m_flattens = true;
    QWidget* m_view = nullptr;
    QButtonGroup* m_scopeGroup = nullptr;
    QPushButton* m_allSheets = nullptr;
    QPushButton* m_thisSheet = nullptr;
    QCheckBox* m_flatten = nullptr;
    QLabel* m_explanation = nullptr;
};
