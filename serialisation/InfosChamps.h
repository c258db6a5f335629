#pragma once
// Field information of record types: each field's name, place, size and comparer, read from
// the type information, and comparers built from field names.
//
// Not built yet: only the names that the tables hold are declared here. The tables keep the
// key fields of an index as a list of TInfoChamp (compared by identity, never dereferenced),
// and an index built from field names owns its TComparateurChamps. Until this unit is filled
// in, indexes are built from a compare function, and the tables look fields up by name among
// the top-level fields of the record's type information.

class TInfoChamp;
class TInfosChamps;
class TComparateurChamps;
