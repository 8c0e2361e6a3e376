#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

class DetailLibraryController;

// The vocabulary of the detail library as one list: a header row for each kind of value
// (companies, types, tags) followed by its values with the number of details carrying each,
// or by one "Nothing in use yet." row. It follows the controller's published tree, except
// while held (a value is being edited), so a rescan never pulls the row from under the
// user's typing; a rescan that lands while held is applied on release.
//
// Edits go straight to the controller; asking first is the view's business.
class DetailFieldsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Section { companies, types, tags };
    enum class Kind { header, empty, value };

    struct Row
    {
        Kind kind = Kind::value;
        Section section = Section::companies;
        // The value; for a header, the section's title.
        QString text;
        // Details carrying the value; for a header, the number of values.
        int count = 0;
        bool operator==(const Row&) const = default;
    };

    enum Role { KindRole = Qt::UserRole + 1, CountRole, SectionRole };

    explicit DetailFieldsModel(DetailLibraryController& controller, QObject* parent = nullptr);

    static QString title(Section section);
    // The word of the removal's confirmation and its button: "Clear company", "Clear type",
    // "Remove tag".
    static QString removalVerb(Section section);
    static constexpr const char* emptyText = "Nothing in use yet.";

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Editing a value renames it (see rename).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const Row& row(int index) const { return m_rows.at(index); }
    const QList<Row>& rows() const { return m_rows; }
    // The row of a value; -1 when it is not listed.
    int rowOf(Section section, const QString& value) const;
    // The other values of the row's section, in the section's order.
    QStringList others(int index) const;

    // The number of details carrying the value now, from the published tree.
    int usage(Section section, const QString& value) const;
    // Renames the value on every detail carrying it. The text is trimmed of white space and
    // line breaks; a blank or unchanged text writes nothing and returns false. Renaming to
    // another value of the section merges the two.
    bool rename(Section section, const QString& value, const QString& text);
    // Clears the company or type, or removes the tag, on every detail carrying it.
    void remove(Section section, const QString& value);

    // While held the rows stay as they are; release applies what landed meanwhile.
    void setHeld(bool held);

    // Reads the controller's vocabulary again.
    void refresh();

private:
    DetailLibraryController& m_controller;
    QList<Row> m_rows;
    bool m_held = false;
    bool m_stale = false;
};
