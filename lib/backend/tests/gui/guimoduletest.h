#pragma once
// The frame of the interactive modules' tests: a backend handler with its
// storage synchronised, a test module written beside it, and the user's
// answers given by the test in the order the dialogs come.

#include "backendtesting.h"
#include "widgetanswers.h"

#include <kelo/backend/backendhandler.h>
#include <kelo/base/api/internal/guidata.h>
#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/scripting/scriptengineresult.h>
#include <kelo/testing/dialoganswerer.h>
#include <kelo/testing/fixtures.h>

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::backend::guitesting {

// Answers the requests in turn with the answers the test queued; a request
// beyond them is answered by `respond` when the test set one, else
// cancelled.
class Answerer : public QObject,
                 public kelo::testing::DialogAnswerer<kelo::api::ui::WidgetConfig, kelo::api::ui::WidgetResult> {
    Q_OBJECT

public slots:
    void onUserInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition)
    {
        answer(config, resultOpt, mutex, waitCondition);
    }
};

using kelo::testing::accepted;
using kelo::testing::form;
using kelo::testing::paths;
using kelo::testing::result;

QByteArray readAll(const QString& path);

class GuiModuleTest : public ::testing::Test {
protected:
    // module: the text of the test module that run() calls into.
    explicit GuiModuleTest(const char* module);

    kelo::ScriptResult run(const QString& function, const QVariantList& arguments);
    // The JSON object a successful run returns as text.
    QJsonObject json(const QString& function, const QVariantList& arguments);

    static QString fixture(const char* name);
    QString out(const QString& name) const { return outDir.filePath(name); }

    testing::IsolatedEnvironment environment;
    QTemporaryDir dir;
    QTemporaryDir outDir;
    BackendHandler handler;
    Answerer answerer;
    std::vector<kelo::api::internal::GuiData> guiData;
    kelo::ScriptResult last;
    bool synced = false;
};

} // namespace kelo::backend::guitesting

#define FAIL_WITHOUT_FIXTURES()                                                                                        \
    if (kelo::testing::fixturesRoot().empty()) {                                                                       \
        GTEST_FAIL() << kelo::testing::fixtureAbsent();                                                                \
    }
