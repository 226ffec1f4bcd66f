/* Wildcard word finder exported by the front library. */
#pragma once

/* Length of the word at word when it matches the whole pattern ('*', '?'), else 0. */
int get_match_length(const char *word, const char *pattern);
