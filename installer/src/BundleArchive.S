/* The packed bundle archive, linked in as one block of read-only data, and its checksum. */
    .section .rodata
    .globl bundleArchive
    .globl bundleArchiveEnd
    .globl bundleArchiveChecksum
    .balign 16
bundleArchive:
    .incbin "Klarvine_2_DEMO.tar"
bundleArchiveEnd:
bundleArchiveChecksum:
    .incbin "Klarvine_2_DEMO.tar.crc32"
#if defined(__ELF__)
    .section .note.GNU-stack, "", %progbits
#endif
