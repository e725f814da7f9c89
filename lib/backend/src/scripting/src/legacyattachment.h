#pragma once
// An attachment of article attributes as old scripts wrote them: a name and
// the content, which the oldest form carried as bytes.

#include <nkcore/classversions.h>

#include <QByteArray>
#include <QString>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::legacy {

struct Attachment {
    QString name;
    QString data;

    template <class Archive> void load(Archive& ar, std::uint32_t version)
    {
        ar(cereal::make_nvp("name", name));
        if (version != 0) {
            ar(cereal::make_nvp("data", data));
            return;
        }
        QByteArray bytes;
        ar(cereal::make_nvp("data", bytes));
        // The bytes were a C string: the text ends at the first zero byte.
        const int end = bytes.indexOf('\0');
        data = bytes.isNull() ? QString() : QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    }
};

} // namespace kelo::legacy

NK_CLASS_VERSION(kelo::legacy::Attachment)
