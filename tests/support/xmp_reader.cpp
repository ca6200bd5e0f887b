// Reads a module with libxmp and copies what the tests compare out of its context.
#include "tests/support/xmp_reader.h"

#include <xmp.h>

namespace {

// Loads a module through libxmp and copies its header, order list, samples and events into plain
// structs, so the result outlives the libxmp context. An instrument is reduced to its first
// sub-instrument and the sample that one refers to; without a sub-instrument, volume, length and
// loop stay zero. A failed load returns a default XmpModule with loaded false.
XmpSample SampleOf(const xmp_module& m, const xmp_instrument& instrument) {
  XmpSample sample;
  sample.name = instrument.name;
  sample.instrument_samples = instrument.nsm;
  if (instrument.nsm > 0) {
    sample.volume = instrument.sub[0].vol;
    const xmp_sample& s = m.xxs[instrument.sub[0].sid];
    sample.length = s.len;
    sample.loop_start = s.lps;
    sample.loop_end = s.lpe;
    sample.looped = (s.flg & XMP_SAMPLE_LOOP) != 0;
    if (s.data != nullptr) sample.data.assign(reinterpret_cast<const char*>(s.data), s.len);
  }
  return sample;
}

}  // namespace

XmpModule ReadWithXmp(const std::string& host_path) {
  XmpModule result;
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, const_cast<char*>(host_path.c_str())) == 0) {
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    const xmp_module& m = *info.mod;
    result.loaded = m.chn == 4;
    result.type = m.type;
    result.length = m.len;
    result.patterns = m.pat;
    result.order.assign(m.xxo, m.xxo + m.len);
    for (int i = 0; i < m.ins; ++i) result.samples.push_back(SampleOf(m, m.xxi[i]));
    for (int p = 0; p < m.pat; ++p) {
      for (int row = 0; row < 64; ++row) {
        for (int track = 0; track < 4; ++track) {
          // A pattern holds track numbers, not events. The push order matches At: pattern 1, row
          // 2, track 3 is event (1 * 64 + 2) * 4 + 3 = 267.
          const xmp_event& e = m.xxt[m.xxp[p]->index[track]]->event[row];
          result.events.push_back({e.note, e.ins, e.fxt, e.fxp});
        }
      }
    }
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return result;
}
