#pragma once
// The value input archive: reads records, sequences and values back out of a
// QVariant tree in the script value form, driven by each record's own cereal
// serialisation.
//
//     QVariantInputArchive<...> archive(tree, referencer);
//     archive(record);

#include <nkqtbase/qvariantinputarchive_enum.h>
#include <nkqtbase/qvariantinputarchive_leaves.h>
#include <nkqtbase/qvariantinputarchive_nvp.h>
#include <nkqtbase/qvariantinputarchive_record.h>
#include <nkqtbase/qvariantinputarchive_sharedptr.h>
#include <nkqtbase/qvariantinputarchive_stack.h>
