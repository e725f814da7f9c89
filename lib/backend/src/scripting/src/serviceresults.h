#pragma once
// Replies of services as scripts receive them: an HTTP reply and the program
// version. Written only; no script method takes them.

#include <kelo/base/programversion.h>

#include <QByteArray>

#include <cereal/cereal.hpp>

namespace kelo::backend {

struct HttpReply {
    // The network error code of the finished reply; 0 on success.
    int errorCode = 0;
    // The whole body the reply delivered.
    QByteArray data;
};

template <class Archive> void save(Archive& ar, const HttpReply& reply)
{
    ar(cereal::make_nvp("errorCode", reply.errorCode), cereal::make_nvp("data", reply.data));
}

} // namespace kelo::backend

namespace kelo {

// Scripts see the parts as unsigned numbers.
template <class Archive> void save(Archive& ar, const ProgramVersion& version)
{
    ar(cereal::make_nvp("major", static_cast<unsigned int>(version.major)),
        cereal::make_nvp("minor", static_cast<unsigned int>(version.minor)),
        cereal::make_nvp("patch", static_cast<unsigned int>(version.patch)));
}

} // namespace kelo
