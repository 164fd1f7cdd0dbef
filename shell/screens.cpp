#include "shell/screens.h"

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

void notify(const QString& entry) {
    if (registry().listener) registry().listener(entry);
}
} // namespace

void provideScreen(const QString& entry, Opener opener) {
    registry().commands.remove(entry);
    registry().openers.insert(entry, std::move(opener));
    notify(entry);
}

void provideCommand(const QString& entry, std::function<void()> command) {
    registry().openers.remove(entry);
    registry().commands.insert(entry, std::move(command));
    notify(entry);
}

bool isProvided(const QString& entry) {
    return registry().openers.contains(entry) || registry().commands.contains(entry);
}

void clearProvided() {
    const QStringList names = registry().openers.keys() + registry().commands.keys();
    registry().openers.clear();
    registry().commands.clear();
    for (const QString& n : names)
        notify(n);
}

Opener providedOpener(const QString& entry) {
    return registry().openers.value(entry);
}

std::function<void()> providedCommand(const QString& entry) {
    return registry().commands.value(entry);
}

void setRegistryListener(std::function<void(const QString&)> listener) {
    registry().listener = std::move(listener);
}

} // namespace shell
