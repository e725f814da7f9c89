#pragma once
// The meta-object tables of a class template, in the form moc writes them:
// moc reads no class templates, so they are written here by hand. The tables
// hold the template's class name and nothing else (no signals, slots or
// properties of its own); each instantiation still defines a QMetaObject of
// its own over them, so that casts tell the instantiations apart.

#include <QByteArray>
#include <QObject>

#include <cstddef>

namespace nkqtbase::detail {

// moc's string table of one class name of Length bytes, terminator included.
// Its entry's header holds the offset from itself to the characters:
//   { { Q_STATIC_BYTE_ARRAY_DATA_HEADER_INITIALIZER_WITH_OFFSET(sizeof(T::className) - 1,
//       qptrdiff(offsetof(T, className))) }, "the name" }
template <std::size_t Length> struct ClassNameStrings {
    QByteArrayData data[1];
    char className[Length];
};

// moc's data table of a class that has only its name (string 0), and its
// static call, which has nothing to call.
extern const uint classNameOnlyMetaData[15];
void classNameOnlyStaticMetacall(QObject* object, QMetaObject::Call call, int id, void** arguments);

} // namespace nkqtbase::detail
