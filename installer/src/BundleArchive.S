/* The packed bundle archive, linked in as one block of read-only data. */
    .section .rodata
    .globl bundleArchive
    .globl bundleArchiveEnd
    .balign 16
bundleArchive:
    .incbin "Klarvine_2_DEMO.tar"
bundleArchiveEnd:
#if defined(__ELF__)
    .section .note.GNU-stack, "", %progbits
#endif
