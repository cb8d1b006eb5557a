// SPDX-License-Identifier: GPL-3.0-or-later
// How long a test waits for a program it started to show, answer or end. Waits end as
// soon as the awaited thing happens; the bound only decides when a test gives up, and it
// is long because a test machine running the whole suite at once, the sanitizers or a
// first start with cold caches can keep a process from its first frame for many seconds.
#pragma once

inline constexpr int Patience = 60000; // ms
