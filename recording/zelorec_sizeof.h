/*
 * The size record of a recording: the base size of every fixed record of a
 * ZEPIX file and the alignment they are rounded to. A session keeps one and
 * sizes its items from it; a view describes its own with the same words.
 */
#pragma once

#include <stdint.h>

class ZELOREC_SIZEOF
{
public:
	enum {
		FILEHEADER,
		ENDBLOCK,
		METAINFO,
		METADATAINFO,
		USERINFO,
		VERSIONINFO,
		FRAMESTAMPINFO,
		TIMESTAMPINFO,
		REPLACEINFO,
		ATTRIBUTEINFO,
		VERSIONDATA,
		PROPHEADER,
		COUNT
	};

	ZELOREC_SIZEOF();

	/* Each size becomes its base size rounded up to a multiple of n; with
	 * n = 0 the base sizes. */
	void set_alignmentsize(int n);
	/* Size `word` rounded by the alignment; 0 for an unknown word. */
	int32_t get(int word) const;
	int32_t get_alignment() const { return alignment; }
	/* s rounded up to the alignment. */
	int64_t round(int64_t s) const;
	static int64_t round(int64_t s, int alignment);
	static int32_t basesize(int word);

	int32_t sizes[COUNT];
	int32_t alignment;
};
