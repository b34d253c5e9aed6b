/*
 * A recording bridge: a real shared library named libVokA11y.so.1, with the
 * entry point that libVok looks up when it loads the accessibility bridge,
 * which writes each call into the file named by VOK_RECORDING_BRIDGE_LOG.
 * Built under two tags, to tell which copy was loaded, and, with
 * VOK_NO_ENTRY, without the entry point at all.
 */
#include <X11/Intrinsic.h>

#include <stdio.h>
#include <stdlib.h>

#ifndef VOK_BRIDGE_TAG
#error "VOK_BRIDGE_TAG must name the copy"
#endif

#ifdef VOK_NO_ENTRY
__attribute__((visibility("default"))) int vok_recording_bridge_without_entry = 1;
#else
__attribute__((visibility("default"))) void VokA11yInitialize(XtAppContext app) {
    const char *path = getenv("VOK_RECORDING_BRIDGE_LOG");
    FILE *log = path ? fopen(path, "a") : NULL;
    if (log == NULL)
        return;
    fprintf(log, "VokA11yInitialize %s %p\n", VOK_BRIDGE_TAG, (void *)app);
    fclose(log);
}
#endif
