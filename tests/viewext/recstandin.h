// A recording session standing in for the recording subsystem: it records
// what a view and its device ask of it, and keeps the stamps and images
// written to it.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "zelorec.h"

class recmetablock : public ACROSSZELOMETABLOCKv100
{
public:
	struct cell {
		int row, column;
		uint32_t framestamp, seconds, microseconds;
	};
	std::vector<cell> cells;
	char block[16] = "metadata";

	cell &at(int row, int column)
	{
		for (cell &c : cells)
			if (c.row == row && c.column == column)
				return c;
		cells.push_back({ row, column, 0, 0, 0 });
		return cells.back();
	}
	int set_metadata_framestamp(int row, int column, uint32_t stamp) override
	{
		at(row, column).framestamp = stamp;
		return 1;
	}
	int set_metadata_timestamp(int row, int column, uint32_t s, uint32_t us) override
	{
		cell &c = at(row, column);
		c.seconds = s;
		c.microseconds = us;
		return 1;
	}
	int get_metadatablock(void *&data, int &bytes) override
	{
		data = block;
		bytes = (int)sizeof block;
		return 1;
	}
};

class recstandin : public ZELOREC
{
public:
	std::vector<std::string> calls;
	std::vector<ZELOREC_FRAMEINFOv100> info;
	int topdummy = -1, reattach = -1;
	int valid = 1, start_result = 1;
	int capacity = 0;
	recmetablock meta;
	// Images written: {frame index or -1, bytes, data address, what
	// `published` answered when it was handed over}; skipped frames.
	struct image {
		int frame;
		int bytes;
		const void *data;
		int published;
	};
	std::vector<image> images;
	std::vector<int> skipped;
	// Asked at each hand-over (the newest frame the view has published,
	// which the real writer looks a frame up by); -1 when unset.
	std::function<int()> published;

	void set_callback_fromrecctrl(callback_fromrecctrl *) override { calls.push_back("controller"); }
	int start_session(const ZELOREC_FRAMEINFOv100 *i, int count, int top, int again) override
	{
		calls.push_back("start");
		info.assign(i, i + count);
		topdummy = top;
		reattach = again;
		return start_result;
	}
	int is_valid() override { return valid; }
	int is_recording() override { return 1; }
	int refresh_before_capstart() override
	{
		calls.push_back("refresh");
		return 1;
	}
	int attach_hzelo(void *device) override
	{
		calls.push_back(device == nullptr ? "detach" : "attach");
		return 1;
	}
	int writeimage(int frame, char *metadata, int bytes) override
	{
		images.push_back({ frame, bytes, metadata, published ? published() : -1 });
		return 1;
	}
	int writeimage(void *data, int bytes) override
	{
		images.push_back({ -1, bytes, data, published ? published() : -1 });
		return 1;
	}
	// Footers written behind the frames' images, by frame.
	std::vector<std::pair<int, std::string>> footers;
	int writeimage(int frame, char *footer, int footerbytes, char *metadata, int bytes) override
	{
		footers.push_back({ frame, std::string(footer, (size_t)footerbytes) });
		return writeimage(frame, metadata, bytes);
	}
	int skipimage(int frame) override
	{
		skipped.push_back(frame);
		return 1;
	}
	int get_framecapacity() override { return capacity; }
	ACROSSZELOMETABLOCKv100 *get_metablock() override { return &meta; }

	// The public recording calls are not the view's business.
	int close() override { return 1; }
	int pause() override { return 1; }
	int resume() override { return 1; }
	int status(ZELOREC_STATUS *) override { return 1; }
	int lockframe(ZELOREC_FRAME *) override { return 1; }
	int copyframe(ZELOREC_FRAME *) override { return 1; }
	int writeuserdata(const ZELO_USERDATA *) override { return 1; }
	int getuserdata(ZELO_USERDATA *) override { return 1; }
	int writemetadata(const ZELO_METADATAHDR *) override { return 1; }
	int lockmetadata(ZELO_METADATAHDR *) override { return 1; }
	int copymetadata(ZELO_METADATAHDR *) override { return 1; }
	int lockmetadatablock(ZELO_METADATABLOCKHDR *) override { return 1; }
	int copymetadatablock(ZELO_METADATABLOCKHDR *) override { return 1; }
};
