#pragma once
// The frame of every script object below the root object kelo, and of the root
// object itself: what the engine hands each object, and the wrapper that each
// script method runs in.

#include <kelo/scripting/apireferencer.h>
#include <kelo/scripting/conversionexception.h>
#include <kelo/scripting/scriptargumentdepth.h>
#include <kelo/scripting/scriptengineprofile.h>
#include <nkcore/nkexception.h>

#include <QByteArray>
#include <QJSEngine>
#include <QJSValue>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace kelo::backend {

// Derived is the script object's own class. It declares the signal
// throwErrorSignal(QString) and its path below kelo as
// `static constexpr std::string_view scriptPath`.
template <class Derived> class JsBase : public QObject {
public:
    // The engine's profiling flag, copied once before the object is published.
    void setProfiling(bool profiling) noexcept { m_profiling = profiling; }
    bool profiling() const noexcept { return m_profiling; }

    // Whether the engine runs in a thread of its own; only some objects get it.
    void setThreaded(bool threaded) noexcept { m_threaded = threaded; }
    bool threaded() const noexcept { return m_threaded; }

protected:
    // referencer: the engine's slot that holds the referencer of the run in
    // progress; read at every conversion, since runs switch it.
    JsBase(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
        : QObject(parent)
        , m_referencer(referencer)
        , m_profile(profile)
    {
    }

    ApiReferencer* referencer() const noexcept { return *m_referencer; }

    // Runs one script method: converts, works and converts back inside
    // `work`, timed while profiling. A script value that does not convert
    // becomes a script error naming the native type and the method; the
    // method's result is then undefined. A value nested too deeply to
    // convert is a RangeError "<path>.<method>(): <reason>".
    //
    // Any other exception of the work ends the script call as a script error
    // "<path>.<method>(): <reason>" as well: an exception that unwound through
    // the JavaScript engine's meta-call would abort the whole program, and
    // neither the system's own exception family nor the geometry kit's derive
    // from std::exception, so each family is caught on its own. A failed
    // allocation alone goes on: it ends the run.
    template <class Work> QVariant invoke(std::string_view method, Work&& work)
    {
        const PendingCall call = std::exchange(m_pendingCall, PendingCall {});
        FunctionCallTimer timer(m_profile, m_profiling, Derived::scriptPath, method);
        try {
            return std::forward<Work>(work)();
        } catch (const detail::NestedTooDeep& e) {
            emitRangeError(workFailure(method, QString::fromStdString(e.message())));
        } catch (const detail::ConversionException& e) {
            emitError(QString::fromStdString(
                detail::conversionErrorMessage(Derived::scriptPath, method, e, argumentPlace(call, method, e))));
        } catch (const NKexception& e) {
            emitError(workFailure(method, QString::fromStdString(e.what())));
        } catch (const std::bad_alloc&) {
            // Not the method's failure but the run's: it ends where the
            // engine entered the method, the engine built anew.
            throw;
        } catch (const std::exception& e) {
            emitError(workFailure(method, QString::fromUtf8(e.what())));
        } catch (...) {
            emitError(workFailure(method, QStringLiteral("Unknown exception")));
        }
        return QVariant();
    }

    // The JavaScript engine calls a script method through the meta-object,
    // with one pointer per argument; they are kept for the method's wrapper,
    // which tells by them which argument failed to convert. The generated
    // meta-call of Derived runs this one first. Every argument of every
    // method enters here: one nested too deeply for the conversions is
    // refused with the RangeError "<path>.<method>(): <reason>" before the
    // method runs.
    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
    {
        if (call == QMetaObject::InvokeMetaMethod && id >= 0 && id < metaObject()->methodCount()) {
            const QMetaMethod method = metaObject()->method(id);
            try {
                detail::checkArgumentDepths(method, arguments);
            } catch (const detail::NestedTooDeep& e) {
                const QByteArray name = method.name();
                emitRangeError(workFailure(std::string_view(name.constData(), static_cast<std::size_t>(name.size())),
                    QString::fromStdString(e.message())));
                return -1;
            }
            m_pendingCall = PendingCall { id, arguments };
        }
        return QObject::qt_metacall(call, id, arguments);
    }

private:
    struct PendingCall {
        int id = -1;
        void** arguments = nullptr;
    };

    // Read only while the meta-call that recorded them is still running: the
    // wrapper consumes them at its start, and a method called from native
    // code finds none.
    detail::ArgumentPlace argumentPlace(
        const PendingCall& call, std::string_view method, const detail::ConversionException& failure) const
    {
        detail::ArgumentPlace place;
        if (call.arguments == nullptr || call.id < 0 || call.id >= metaObject()->methodCount()) {
            return place;
        }
        const QMetaMethod metaMethod = metaObject()->method(call.id);
        if (metaMethod.name() != QByteArray::fromRawData(method.data(), static_cast<int>(method.size()))) {
            return place;
        }
        place.count = metaMethod.parameterCount();
        for (int i = 0; i < place.count; ++i) {
            if (failure.source() != nullptr && call.arguments[i + 1] == failure.source()) {
                place.position = i + 1;
            }
        }
        return place;
    }

    static QString latin1(std::string_view text)
    {
        return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
    }

    static QString workFailure(std::string_view method, const QString& reason)
    {
        // The root object's path is empty; scripts know it as kelo.
        const std::string_view path = Derived::scriptPath.empty() ? std::string_view("kelo") : Derived::scriptPath;
        return latin1(path) + QLatin1Char('.') + latin1(method) + QStringLiteral("(): ") + reason;
    }

    void emitError(const QString& message) { emit static_cast<Derived*>(this)->throwErrorSignal(message); }

    // Thrown into the engine that runs the method; an object that no engine
    // wraps has the error of its signal.
    void emitRangeError(const QString& message)
    {
        if (QJSEngine* engine = qjsEngine(this)) {
            engine->throwError(QJSValue::RangeError, message);
        } else {
            emitError(message);
        }
    }

    ApiReferencer* const* m_referencer;
    FunctionCallProfile* m_profile;
    bool m_profiling = false;
    bool m_threaded = false;
    PendingCall m_pendingCall;
};

} // namespace kelo::backend
