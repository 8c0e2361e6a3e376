#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The floating bar in which one number is typed while an instrument waits for it: the
// distance of a move, the angle of a turn, a factor, a handle's grow distance or a shape's
// new dimension. It knows nothing of the sessions: it is given its captions, whether
// negative numbers are taken, and what Return and Escape do. Return reads the field's text
// strictly (a decimal comma taken as a point, nothing trimmed) and hands an accepted number
// to commit; the bar neither clears nor closes itself.
class DistanceBarContent : public QWidget
{
    Q_OBJECT

public:
    struct Configuration
    {
        QString label;
        QString unit;
        bool allowsNegative = false;
        QString help;
        std::function<void(double)> commit;
        std::function<void()> cancel;
    };

    explicit DistanceBarContent(const Configuration& configuration, QWidget* parent = nullptr);

    // The caption may change while the bar stays (Move, Copy, Instance share one bar).
    void setLabel(const QString& label);
    QLineEdit* field() const { return m_field; }
    QString labelText() const;
    QString unitText() const;
    bool allowsNegative() const { return m_configuration.allowsNegative; }

    // The number Return would commit for a text; absent when it does nothing.
    static std::optional<double> acceptedNumber(const QString& text, bool allowsNegative);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commitTyped();

    Configuration m_configuration;
    QLabel* m_label;
    QLineEdit* m_field;
    QLabel* m_unit;
};
