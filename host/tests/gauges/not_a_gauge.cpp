// A library that exports neither Linkage nor ImportTable.
extern "C" int not_a_gauge_value() { return 1; }
