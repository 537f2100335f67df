# g++ starts collecting its garbage at a heap of 128 MB and collects again at each 30 % of growth;
# a unity batch of test files grows past a gigabyte, so it collects over and over and hands back
# pages that it faults in again at once. Collecting from 512 MB on, and at each tripling, costs
# about a fifth more peak memory and saves 7-8 % of the compiler's time on those batches.
add_compile_options("$<$<CXX_COMPILER_ID:GNU>:--param=ggc-min-expand=200;--param=ggc-min-heapsize=524288>")
