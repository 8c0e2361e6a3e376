#pragma once

#include "Canvas/PaneSession.h"

#include "Measurement/PageCalibration.h"
#include "Symbols/SteelProfiles.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class CanvasController;

// The section picker of a pane: the family it lists, the filter typed over it, the row under
// the pointer and, for bolts, the view and detail listed. Its bar (ProfilePickerBar) shows
// in the pane's "Section" panel; a click on a row places the section at true size, on a
// sheet without a scale once the sheet is calibrated. Every change is published by its own
// signal. Main thread only.
class ProfilePickerSession : public QObject, public PaneSession
{
    Q_OBJECT

public:
    ProfilePickerSession(CanvasController& canvas, SteelProfiles::Family family);

    // Opens the picker on a family, replacing an open one (its filter, hover and bolt choices
    // start afresh): an open text edit is committed, an armed stamp put away and the select
    // tool picked first.
    static ProfilePickerSession* begin(CanvasController& canvas, SteelProfiles::Family family);
    // Closes the pane's picker, if one is open, and gives the keyboard back to the sheet.
    static void close(CanvasController& canvas);

    SteelProfiles::Family family() const { return m_family; }
    const QString& filter() const { return m_filter; }
    void setFilter(const QString& filter);
    const std::optional<QString>& hovered() const { return m_hovered; }
    void setHovered(const std::optional<QString>& designation);
    // The pointer left the row of this designation: the hover goes only if it still names
    // that row (the pointer may already be over the next one).
    void leaveRow(const QString& designation);
    SteelProfiles::BoltView boltView() const { return m_boltView; }
    void setBoltView(SteelProfiles::BoltView view);
    bool boltDetailed() const { return m_boltDetailed; }
    void setBoltDetailed(bool detailed);

    // The sections listed, in catalogue order: for bolts those of the view and detail
    // chosen; narrowed by the trimmed filter, matched without regard to case in the display
    // name or the designation. Worked out afresh at every call.
    QList<SteelProfiles::Section> sections() const;
    // The section whose properties show: the hovered one when the catalogue knows it (even
    // when the filter no longer lists it), else the first listed; absent when none.
    std::optional<SteelProfiles::Section> detailSection() const;

    // A click on a section's row: the picker closes; on a calibrated sheet the section is
    // armed at true size, on one without a scale the sheet's calibration opens first and the
    // section is armed once it is applied. Without a sheet nothing more happens.
    void pick(const QString& designation);

    // The texts and sizes the bar shows.
    static QString rowTitle(const SteelProfiles::Section& section);
    // The envelope as depth × width in millimetres: "304 × 165".
    static QString sizeText(const SteelProfiles::Section& section);
    // A number as the picker writes it: up to six significant figures, never in the user's
    // locale.
    static QString numberText(double value);
    static QString scaleLine(const std::optional<PageCalibration>& calibration);
    // The list's height for n rows.
    static int listHeight(qsizetype rows);

    int escapeRank() const override { return sectionPicker; }
    std::optional<Panel> panel() const override { return Panel{QStringLiteral("Section"), false}; }
    QWidget* makePanelContent(QWidget* parent) override;
    void syncPanelContent(QWidget* content) override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override;
    bool returnsFocusOnEnd() const override { return true; }

signals:
    void filterChanged(const QString& filter);
    void hoveredChanged(const std::optional<QString>& designation);
    void boltViewChanged(SteelProfiles::BoltView view);
    void boltDetailedChanged(bool detailed);

private:
    SteelProfiles::Family m_family;
    QString m_filter;
    std::optional<QString> m_hovered;
    SteelProfiles::BoltView m_boltView = SteelProfiles::BoltView::plan;
    bool m_boltDetailed = false;
};
