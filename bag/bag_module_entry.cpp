/*
 * Hands a new BagWriter out as a DatasetSink; default visibility keeps the symbol exported for
 * lookup.
 */
#include "bag/bag_module_entry.h"

#include "bag/bag_writer.h"

extern "C" __attribute__((visibility("default"))) norvo::DatasetSink* norvo_simu_bag_writer_v2(const char* file,
                                                                                                   double dt) {
  return new norvo::BagWriter(file, dt);
}
