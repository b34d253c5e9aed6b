/*
 * Vok: the export marker of the library's public names.
 *
 * The library is built with hidden symbol visibility; VOK_EXPORT gives
 * default visibility to exactly the functions and class records that make
 * up its C interface.  Define VOK_STATIC when building or using a static
 * copy of the library.
 */
#ifndef VOK_EXPORT_H
#define VOK_EXPORT_H

#if defined(__GNUC__) && !defined(VOK_STATIC)
#define VOK_EXPORT __attribute__((visibility("default")))
#else
#define VOK_EXPORT
#endif

#endif /* VOK_EXPORT_H */
