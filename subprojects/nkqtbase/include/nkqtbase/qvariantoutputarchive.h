#pragma once
// The value output archive: writes records, sequences and values into one
// QVariant tree in the script value form, driven by each record's own cereal
// serialisation.
//
//     QVariant tree;
//     {
//         PlainTrue<QVariantOutputArchive> archive(tree);
//         archive(record);
//     } // the tree is delivered here
//
// Sequences need cereal's own container headers (cereal/types/vector.hpp,
// array.hpp, utility.hpp for pairs); optionals and variants are written here.

#include <nkqtbase/qvariantoutputarchive_hooks.h>
#include <nkqtbase/qvariantoutputarchive_leaves.h>
#include <nkqtbase/qvariantoutputarchive_sharedptr.h>
#include <nkqtbase/qvariantoutputarchive_stack.h>
#include <nkqtbase/qvariantoutputarchive_variants.h>
