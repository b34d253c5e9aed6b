/*
 * A recording bridge: a real shared library named libVokA11y.so.1, with the
 * entry point that libVok looks up when it loads the accessibility bridge,
 * which writes each call into the file named by VOK_RECORDING_BRIDGE_LOG,
 * and installs an observer that writes there each realize and destruction
 * it hears of.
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
#include <Vok/Observer.h>

static void Record(const char *format, const char *word, void *pointer) {
    const char *path = getenv("VOK_RECORDING_BRIDGE_LOG");
    FILE *log = path ? fopen(path, "a") : NULL;
    if (log == NULL)
        return;
    fprintf(log, format, word, pointer);
    fclose(log);
}

/* Realizes and destructions, as a bridge hears of the widgets. */
static void Observe(const VokObservation *observation, XtPointer client_data) {
    (void)client_data;
    if (observation->change == VokObservedRealize)
        Record("observed %s %p\n", "Realize", (void *)observation->widget);
    else if (observation->change == VokObservedDestroy)
        Record("observed %s %p\n", "Destroy", (void *)observation->widget);
}

/* Called once per application context; the observer is the process's. */
__attribute__((visibility("default"))) void VokA11yInitialize(XtAppContext app) {
    static int observing = 0;
    Record("VokA11yInitialize %s %p\n", VOK_BRIDGE_TAG, (void *)app);
    if (!observing)
        VokSetObserver(Observe, NULL);
    observing = 1;
}
#endif
