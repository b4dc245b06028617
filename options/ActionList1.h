#pragma once
// The main window's commands, in the order the shortcut page lists them.
// Handlers are connected by the parts that own them; a shared handler reads
// its parameter from Tag.
#include <QAction>
#include <QList>

#include "settings/ShortCutText.h"

class TAction : public QAction {
    Q_OBJECT
public:
    TAction(const QString &name, const QString &category, const QString &hint,
            const QString &caption, int tag, QObject *parent);

    // Sets the key combination at once; Enter also answers to the keypad's
    // Enter key. 0 removes the shortcut.
    void SetShortCut(ShortCutValue shortCut);
    ShortCutValue ShortCut() const { return ShortCutKey; }

    QString Category;
    QString Hint;
    int Tag = 0;

private:
    ShortCutValue ShortCutKey = 0;
};

class TActionList : public QObject {
    Q_OBJECT
public:
    // Creates every action and adds it to owner, so that its shortcut works
    // anywhere in that window.
    explicit TActionList(QWidget *owner);

    TAction *Find(const QString &name) const;

    QList<TAction *> Actions; // list order; the internal ones last
};
