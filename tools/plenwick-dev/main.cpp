// plenwick-dev: checks engine results by hand, in end-to-end tests and in benchmarks.
#include "commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <map>

namespace plenwick::dev {

namespace {
struct Entry {
    const char *usage;
    Command command;
};
std::map<std::string, Entry> &commands()
{
    static std::map<std::string, Entry> table;
    return table;
}
} // namespace

Registration::Registration(const char *name, const char *usage, Command command)
{
    commands()[name] = {usage, std::move(command)};
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

void print(const Json &json)
{
    std::cout << json.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
}

} // namespace plenwick::dev

int main(int argc, char **argv)
{
    using namespace plenwick::dev;
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    auto usage = [] {
        std::cerr << "usage: plenwick-dev COMMAND ...\n";
        for (const auto &[name, entry] : commands())
            std::cerr << "  plenwick-dev " << name << " " << entry.usage << "\n";
        return 2;
    };
    if (arguments.isEmpty())
        return usage();
    const auto found = commands().find(arguments.takeFirst().toStdString());
    if (found == commands().end())
        return usage();
    try {
        return found->second.command(arguments);
    } catch (const UsageError &error) {
        std::cerr << "plenwick-dev " << found->first << ": " << error.what() << "\n";
        return 2;
    }
}
