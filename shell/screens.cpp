/*
 * Keeps one process-wide registry of what entries open, keyed by openerKey of the name given. Each
 * key holds either an opener or a command, never both, because each provide call removes the other
 * kind first. Every change calls the listener with the affected key, so the main form can
 * re-enable its actions.
 */
#include "shell/screens.h"

#include "shell/entry_table.h"

#include <QHash>

namespace shell {

namespace {
struct Registry {
    QHash<QString, Opener> openers;
    QHash<QString, std::function<void()>> commands;
    std::function<void(const QString&)> listener;
};

Registry& registry() {
    static Registry r;
    return r;
}

void notify(const QString& key) {
    if (registry().listener) registry().listener(key);
}
} // namespace

void provideScreen(const QString& entryOrKey, Opener opener) {
    const QString key = openerKey(entryOrKey);
    // Removing a command first means a key switched to a screen is found in the openers only.
    registry().commands.remove(key);
    registry().openers.insert(key, std::move(opener));
    notify(key);
}

void provideCommand(const QString& entryOrKey, std::function<void()> command) {
    const QString key = openerKey(entryOrKey);
    registry().openers.remove(key);
    registry().commands.insert(key, std::move(command));
    notify(key);
}

bool isProvided(const QString& entryOrKey) {
    const QString key = openerKey(entryOrKey);
    return registry().openers.contains(key) || registry().commands.contains(key);
}

void clearProvided() {
    // Keys are collected before clearing, and the listener runs only after both maps are empty, so
    // isProvided answers false for each notified key.
    const QStringList names = registry().openers.keys() + registry().commands.keys();
    registry().openers.clear();
    registry().commands.clear();
    for (const QString& n : names)
        notify(n);
}

Opener providedOpener(const QString& entryOrKey) {
    // An unknown key gives an empty std::function.
    return registry().openers.value(openerKey(entryOrKey));
}

std::function<void()> providedCommand(const QString& entryOrKey) {
    return registry().commands.value(openerKey(entryOrKey));
}

void setRegistryListener(std::function<void(const QString&)> listener) {
    registry().listener = std::move(listener);
}

} // namespace shell
