/*
 * Declares the script object that stands under "io.fs"; it adds that path and an error signal to
 * what JsBase provides.
 */
#pragma once
// io.fs: files and directories.

#include "scripting/jsbase.h"

#include <string_view>

namespace kelo::backend {

class JsFileSystem : public JsBase<JsFileSystem> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "io.fs";

    JsFileSystem(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsFileSystem() override;

signals:
    void throwErrorSignal(const QString& message);
};

} // namespace kelo::backend
