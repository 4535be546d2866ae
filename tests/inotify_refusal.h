// inotify refused as a user's limits or a folder's rights refuse it, for the
// tests of watching without it: a test program links inotify_refusal and is
// linked with -Wl,--wrap=inotify_init1 -Wl,--wrap=inotify_add_watch.
#pragma once

// the errno each call then fails with; 0 lets it through to the kernel
void refuse_inotify(int init_errno, int add_errno);
