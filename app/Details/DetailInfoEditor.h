#pragma once

#include "DetailInfoDrafts.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class ComboField;
class PullDownMenu;

// The in-place editor of a detail's name, company, type and tags on its card. Return in the
// name or tags field, or "Done", hands the texts back to be written; Escape (outside the
// company and type boxes, which only restore their own text) drops them. Nothing is written
// here; the owner writes and closes the editor.
class DetailInfoEditor : public QWidget
{
    Q_OBJECT

public:
    DetailInfoEditor(const DetailInfoDrafts& drafts, const QStringList& companies, const QStringList& types,
                     const QStringList& tags, const QString& stampLine, QWidget* parent = nullptr);

    DetailInfoDrafts drafts() const;

    QLineEdit* nameField() const { return m_name; }
    ComboField* companyBox() const { return m_company; }
    ComboField* typeBox() const { return m_type; }
    QLineEdit* tagsField() const { return m_tags; }
    PullDownMenu* tagPicker() const { return m_tagPicker; }
    QPushButton* doneButton() const { return m_done; }

signals:
    void committed(const DetailInfoDrafts& drafts);
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshTagPicker();

    QStringList m_libraryTags;
    QLineEdit* m_name;
    ComboField* m_company;
    ComboField* m_type;
    QLineEdit* m_tags;
    PullDownMenu* m_tagPicker;
    QPushButton* m_done;
};
