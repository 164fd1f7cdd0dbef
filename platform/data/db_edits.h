// Data-aware edit controls: each shows a field of its dataset's current
// record and writes what the user types into that field, putting the dataset
// into Edit state first (an empty dataset gets a new record, as Edit does).
// Bind with bind(query, "FIELD"); the binding follows the dataset through
// opening, scrolling, inserts, posts and cancels, and lets go when the
// dataset is destroyed.
//
// Values are written as the user changes them (text on every change, numbers
// and dates whenever the text is a valid value), so a post from a button or
// a hot key always sees the latest input. With postOnExit the control posts
// the record when it loses the focus.
#pragma once

#include "platform/ib/ib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

namespace data {

// The link of one control to one field (used by every control below).
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QWidget* control);
    void bind(ib::Query* dataSet, const QString& field);
    ib::Query* dataSet() const { return ds_.data(); }
    QString fieldName() const { return field_; }
    // The bound field (looked up by name: a reopened dataset has new fields).
    ib::Field* field() const;
    QVariant value() const;
    bool canWrite() const;
    // Puts the dataset into Edit state and sets the field; false when the
    // dataset or the field refuses (the message goes to writeFailed).
    bool write(const QVariant& value);
    void postIfEditing();
    bool writing() const { return writing_ > 0; }

    std::function<void()> refresh; // shows the current value in the control

signals:
    void writeFailed(const QString& message);

private:
    void changed();
    QWidget* control_;
    QPointer<ib::Query> ds_;
    QString field_;
    QList<QMetaObject::Connection> links_;
    int writing_ = 0;
};

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class CharCase { Normal, Upper };
    explicit DBEdit(QWidget* parent = nullptr);
    void bind(ib::Query* dataSet, const QString& field);
    FieldLink* link() const { return link_; }
    void setCharCase(CharCase c) { charCase_ = c; }
    void setPostOnExit(bool on) { postOnExit_ = on; }
    // Only the digits of what is typed reach the field: an input mask's
    // brackets and dashes are for the eye ("0(216)333-4455" is stored
    // "02163334455").
    void setSaveDigitsOnly(bool on) { digitsOnly_ = on; }
    // A text emptied by the user (or left with blanks only) stores null, not
    // '': for notes that reports group by or test for being there.
    void setEmptyIsNull(bool on) { emptyIsNull_ = on; }
    // Display format while the control has no focus (numbers, dates).
    void setDisplayFormat(const QString& f);
    // Max length: the field's size for text fields unless set here (0).
    // Typed or pasted text beyond it is left out, and a balloon says so.
    void setFieldMaxLength(int n);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showValue();
    void userEdited(const QString& text);
    FieldLink* link_;
    CharCase charCase_ = CharCase::Normal;
    bool postOnExit_ = false;
    bool digitsOnly_ = false;
    bool emptyIsNull_ = false;
    QString displayFormat_;
    int maxLength_ = -1;
};

// Numbers in Turkish notation: decimal comma, thousands points accepted.
// The value is selected whenever the box gets the focus, so typing replaces it.
class DBNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBNumberEdit(QWidget* parent = nullptr);
    void bind(ib::Query* dataSet, const QString& field);
    FieldLink* link() const { return link_; }
    void setDisplayFormat(const QString& f);   // shown while not focused ("#,##0.00")
    void setDecimals(int d) { decimals_ = d; } // -1: as typed; else rounded when written
    void setRange(double min, double max) {
        min_ = min;
        max_ = max;
    }
    void setPostOnExit(bool on) { postOnExit_ = on; }
    bool isValid() const; // the text is a number in range (or empty)

signals:
    void invalidInput(const QString& message);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showValue();
    void userEdited(const QString& text);
    std::optional<double> parsed(const QString& text) const;
    FieldLink* link_;
    QString displayFormat_;
    int decimals_ = -1;
    double min_ = -1e300, max_ = 1e300;
    bool postOnExit_ = false;
};

class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void bind(ib::Query* dataSet, const QString& field);
    FieldLink* link() const { return link_; }
    void setCharCase(DBEdit::CharCase c) { charCase_ = c; }

private:
    void showValue();
    void userChanged(const QString& text);
    FieldLink* link_;
    DBEdit::CharCase charCase_ = DBEdit::CharCase::Normal;
    int showing_ = 0;
};

// A date as "dd.mm.yyyy"; a null field shows blank. Where the record may
// leave the date empty (setEmptyAllowed), Delete empties it (the field
// null); digits typed into an empty one fill it section by section, and its
// calendar opens on this month.
class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void bind(ib::Query* dataSet, const QString& field);
    FieldLink* link() const { return link_; }
    bool isNull() const { return date() == minimumDate(); }
    // Whether Delete empties the date (a date the record may leave empty).
    void setEmptyAllowed(bool on) { emptyAllowed_ = on; }

protected:
    // Delete empties an empty-allowed date; a digit typed into an empty one
    // starts it anew.
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void showValue();
    FieldLink* link_;
    int showing_ = 0;
    bool emptyAllowed_ = false;
};

// Checked when the field holds the checked value ("E" unless set; a boolean
// field: true); the user's tick writes the checked or unchecked value.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    void bind(ib::Query* dataSet, const QString& field);
    FieldLink* link() const { return link_; }
    void setValues(const QString& checked, const QString& unchecked);

private:
    void showValue();
    FieldLink* link_;
    QString checked_ = QStringLiteral("E"), unchecked_ = QStringLiteral("H");
    int showing_ = 0;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(ib::Query* dataSet, const QString& field);
    FieldLink* link() const { return link_; }
    void setPostOnExit(bool on) { postOnExit_ = on; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showValue();
    FieldLink* link_;
    bool postOnExit_ = false;
    int showing_ = 0;
};

// Read-only text of a field (the customer display's total).
class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);
    void bind(ib::Query* dataSet, const QString& field);
    void setDisplayFormat(const QString& f);

private:
    void showValue();
    FieldLink* link_;
    QString displayFormat_;
    bool shown_ = false;
    QVariant shownValue_; // the value the text shows
};

} // namespace data
