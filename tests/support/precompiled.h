// Precompiled once per suite and read before each of its sources: the library headers that
// nearly every test includes, directly or through our own headers. Only headers that never
// change belong here; a source still includes what it uses, so it builds without this too.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

// The engine's suites: its coroutines, documents and files.
#ifdef PLENWICK_TEST_ENGINE
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <nlohmann/json.hpp>
#endif

// The screens' suites.
#ifdef PLENWICK_TEST_GUI
#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
#endif
