/* Old-interface feature ids and the properties that serve them. */
#pragma once

struct featureprop {
	int feature;
	int valueprop;
	int modeprop;
};

/* Ends with a row whose feature is 0. Mode property -1 means the device's own choice. */
extern const featureprop g_featureprops[];
