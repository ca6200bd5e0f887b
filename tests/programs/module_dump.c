/* Prints what libxmp reads from a module, one fact a line, so that two modules can be compared
 * with diff: title, pattern count, order list, each sample (with a hash of its data) and every
 * pattern cell.
 * "module_dump --hash FILE" prints the same hash of a raw file's bytes. Used by the program
 * tests; built by them with the system compiler. */
#include <stdio.h>
#include <stdlib.h>
#include <xmp.h>

static unsigned long Fnv(const unsigned char* bytes, long count) {
  unsigned long hash = 2166136261UL;
  for (long i = 0; i < count; ++i) hash = ((hash ^ bytes[i]) * 16777619UL) & 0xFFFFFFFFUL;
  return hash;
}

static int HashFile(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    fprintf(stderr, "module_dump: cannot open %s\n", path);
    return 1;
  }
  static unsigned char bytes[1 << 20];
  const long count = (long)fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  printf("%08lx\n", Fnv(bytes, count));
  return 0;
}

static void DumpSamples(const struct xmp_module* mod) {
  for (int i = 0; i < mod->ins; ++i) {
    const struct xmp_instrument* ins = &mod->xxi[i];
    int volume = 0, length = 0, loop_start = 0, loop_end = 0;
    unsigned long hash = 0;
    if (ins->nsm > 0) {
      const struct xmp_sample* smp = &mod->xxs[ins->sub[0].sid];
      volume = ins->sub[0].vol;
      length = smp->len;
      if (smp->flg & XMP_SAMPLE_LOOP) {
        loop_start = smp->lps;
        loop_end = smp->lpe;
      }
      hash = smp->data != NULL ? Fnv(smp->data, smp->len) : 0;
    }
    printf("sample %d name '%s' length %d volume %d loop %d-%d data %08lx\n", i + 1, ins->name,
           length, volume, loop_start, loop_end, hash);
  }
}

static void DumpPatterns(const struct xmp_module* mod) {
  for (int p = 0; p < mod->pat; ++p) {
    const struct xmp_pattern* pattern = mod->xxp[p];
    for (int r = 0; r < pattern->rows; ++r) {
      for (int c = 0; c < mod->chn; ++c) {
        const struct xmp_event* e = &mod->xxt[pattern->index[c]]->event[r];
        printf("cell %d %d %d note %d sample %d effect %d %d\n", p, r, c + 1, e->note, e->ins,
               e->fxt, e->fxp);
      }
    }
  }
}

int main(int argc, char** argv) {
  if (argc == 3 && argv[1][0] == '-') return HashFile(argv[2]);
  if (argc != 2) {
    fprintf(stderr, "usage: module_dump MODULE | module_dump --hash FILE\n");
    return 2;
  }
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, argv[1]) != 0) {
    fprintf(stderr, "module_dump: libxmp cannot load %s\n", argv[1]);
    xmp_free_context(context);
    return 1;
  }
  struct xmp_module_info info;
  xmp_get_module_info(context, &info);
  const struct xmp_module* mod = info.mod;
  printf("title '%s'\npatterns %d\n", mod->name, mod->pat);
  printf("orders %d:", mod->len);
  for (int i = 0; i < mod->len; ++i) printf(" %d", mod->xxo[i]);
  printf("\n");
  DumpSamples(mod);
  DumpPatterns(mod);
  xmp_release_module(context);
  xmp_free_context(context);
  return 0;
}
