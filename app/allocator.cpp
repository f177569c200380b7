// The process's allocator: jemalloc, asked to back its memory with transparent huge pages.
//
// A volume's listing is hundreds of thousands of small blocks made in one burst, most of them
// in fresh memory. On a virtual machine the first touch of each fresh 4 KiB page is a costly
// trap into the host (about 10 us here), and those traps were a third of the time a large
// listing took; a 2 MiB page takes one. jemalloc also frees blocks made by another thread
// without the lock contention glibc's arenas have when the walk frees what its workers
// decoded. Where the kernel has huge pages switched off, the setting does nothing.

// One arena rather than one per thread: the calling thread keeps what its workers allocated
// (paths, extents) in the listing, and in one arena those blocks fill the same huge pages
// instead of leaving each thread's last ones part-empty. It measured no slower with four
// threads, and took 13 % less memory listing 100,000 NTFS files, 24 % less for 50,000 FAT ones.
//
// jemalloc reads this at its first allocation, before any code of ours runs.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,narenas:1";
}
