/*
 * The gain tables of the TAVO models with a direct gain: 256 gains each,
 * indexed by the camera's gain count (EMG for the EM gain, CEG for the
 * contrast gain). Only the entries known for a model are held; a table
 * with unknown entries gives no values, and the model then offers no
 * direct gain.
 */
#pragma once

enum { TAVOGAINTABLE_COUNT = 256 };

struct TAVOGAINTABLE {
	const char *name;
	const double *head;	// the first entries known
	int headcount;
	const double *tail;	// the last entries known
	int tailcount;
};

extern const TAVOGAINTABLE tavogaintable_sensitive_k1369_02;
extern const TAVOGAINTABLE tavogaintable_sensitive_k1369_13;
extern const TAVOGAINTABLE tavogaintable_sensitive_k1369_14;
extern const TAVOGAINTABLE tavogaintable_contrastgain_k30910_10C;

/* The table's 256 gains in count order; null unless every entry is known. */
const double *tavogaintable_values(const TAVOGAINTABLE &table);
