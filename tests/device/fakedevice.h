/*
 * A device with scriptable answers for the message table and the old
 * parameter conversions: properties live in a map with attribute records,
 * every other operation answers what the test sets (1 by default) and is
 * recorded by name.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "zelobase.h"

/* A test scripts the public state, sends a message through the base's dispatch() or calls a
   method, then looks at props, calls and writes. Nothing here is locked, so an operation called
   from another thread needs an override of its own, as countingdevice has with its atomic counter. */
class fakedevice : public zelobase
{
public:
	/* The value and its attributes are independent: a write is not checked against the limits in
	   attr, nor against the accepted list. */
	struct prop {
		double value = 0;
		/* Starts zeroed, so minimum, maximum, default and unit are 0 until a test sets them. */
		ZELOPROP_ATTR attr{};
		std::vector<double> accepted; /* values query_propertyvalue accepts; empty: all */
	};

	/* Keyed by property id; an id that is not in the map answers 0x80000825. Looking at props[id]
	   in a test creates a missing entry, and the device then has that property. */
	std::map<int, prop> props;
	/* Most keys are operation names and give the return value. "datatype_value",
	   "triggermode_value" and "valuemap_kind" instead give what is delivered through a reference,
	   so a call's success and its result are scripted apart. */
	std::map<std::string, int> answers;
	/* In call order. Some entries carry arguments after colons, such as "get_subarrayinq:2:2".
	   Several operations leave no entry, among them property reads and queries, on_open,
	   getvalue_status and the gating and IP address calls. */
	std::vector<std::string> calls;
	/* Holds the writes that succeeded, in order, while calls also counts the failed ones. Tests
	   clear it to look at the order of a single step. */
	std::vector<std::pair<int, double>> writes;
	int setfailure = 0; /* answer of every property write when negative */
	/* The same for property reads; zero or a positive number means no failure. */
	int getfailure = 0;
	/* Shared by getvalue_status() and is_busy(), so the two agree: 1 is busy, and the default 2 is
	   not. */
	int statusword = 2;
	int capability_functions = 0;
	bool opened = true;

	/* Looks the name up without inserting it, so asking leaves the script unchanged. A name
	   without an entry answers 1: scripting "capture" as -5 makes capture() return -5 and leaves
	   captureex() at 1. */
	int answer(const std::string &name) const
	{
		auto it = answers.find(name);
		return it == answers.end() ? 1 : it->second;
	}

	/* Returns the stored record so that a caller can go on with its limits, as in define(HSIZE,
	   2048).attr.valuemax = 2048. The reference outlasts later calls, since std::map does not move
	   its elements. */
	prop &define(int id, double value, int32_t attribute = 0x00030000)
	{
		/* Defining an id again replaces its value and attribute word but keeps the limits, unit
		   and accepted list set before. */
		prop &p = props[id];
		p.value = value;
		p.attr.size = sizeof(ZELOPROP_ATTR);
		p.attr.iProp = id;
		p.attr.attribute = attribute;
		return p;
	}

	int32_t last_error() const { return m_lasterror; }
	/* Assigns the whole word, so switching the bit on or off also clears any other option bit. */
	void set_optionbit(bool on) { m_optionbits = on ? 1 : 0; }
	void set_roundup(bool on) { m_roundup_subarray = on; }

	/* Leaves the value as it came and makes no entry in calls. An unknown id answers 0x80000825, a
	   known one with a value outside its list 0x80000821. */
	int query_propertyvalue(int, int id, double &value, int) override
	{
		auto it = props.find(id);
		if (it == props.end())
			return (int)0x80000825;
		const auto &acc = it->second.accepted;
		if (acc.empty())
			return 1;
		/* Compares exactly, so a list holding 0.1 does not accept 0.1f widened to double. */
		for (double a : acc)
			if (a == value)
				return 1;
		return (int)0x80000821;
	}
	int set_propertyvalue(int, int id, double value, int) override
	{
		/* Recorded before the failure check, so a refused attempt still shows in calls but not in
		   writes. */
		calls.push_back("set_propertyvalue");
		if (setfailure < 0)
			return setfailure;
		auto it = props.find(id);
		if (it == props.end())
			return (int)0x80000825;
		/* Stored without asking query_propertyvalue(): a value that the query refuses is taken
		   here all the same. */
		it->second.value = value;
		writes.emplace_back(id, value);
		return 1;
	}
	int get_propertyvalue(int, int id, double &value, int) override
	{
		/* On failure the caller's variable keeps what it held. */
		if (getfailure < 0)
			return getfailure;
		auto it = props.find(id);
		if (it == props.end())
			return (int)0x80000825;
		value = it->second.value;
		return 1;
	}
	int setget_propertyvalue(int flag, int id, double &value, int option) override
	{
		/* A failed write is answered at once, without a read. When getfailure is negative the
		   write has already happened and stays in props and writes, although the answer is the
		   failure. */
		int r = set_propertyvalue(flag, id, value, option);
		return r < 0 ? r : get_propertyvalue(flag, id, value, option);
	}
	/* The id comes in through the caller's record, which is then overwritten as a whole. define()
	   put the id into the stored record, so it survives the copy; an entry made by props[id] alone
	   would hand back id 0. Success is the record size, not 1. */
	int propertyattr(int, ZELOPROP_ATTR *attr, int) override
	{
		auto it = props.find(attr->iProp);
		if (it == props.end())
			return (int)0x80000825;
		*attr = it->second.attr;
		return (int)sizeof(ZELOPROP_ATTR);
	}
	bool is_opened(int) override { return opened; }
	bool is_busy() override { return statusword == 1; }
	void set_xml(void *) override {}
	void set_relation(zelobase *) override {}
	int on_open(const char *, int) override { return answer("on_open"); }
	/* Answers 1 whatever answers holds, as update_properties() does. */
	int on_close(int, int) override { calls.push_back("on_close"); return 1; }
	int wait(uint32_t *, int, void *) override { calls.push_back("wait"); return answer("wait"); }
	/* Taken from its field and not from answers, so the default is 0, where an unscripted answer
	   would be 1. */
	int getvalue_capability_functions() override { return capability_functions; }
	int getvalue_capability_event() override { return 0x7; }
	/* The type is delivered even when the scripted return value is a failure; unscripted, both are
	   1. */
	int getvalue_datatype(int32_t &type) override { type = answer("datatype_value"); return answer("getvalue_datatype"); }
	int getvalue_triggermode(int32_t &mode) override { mode = answer("triggermode_value"); return answer("getvalue_triggermode"); }
	int update_properties(int) override { calls.push_back("update_properties"); return 1; }
	int getvalue_status(int32_t &status, int) override { status = statusword; return answer("getvalue_status"); }
	/* Records the length and the kind but not the pointer, and keeps no hold on the caller's
	   buffers. */
	int attachbuffer(void **, int bytes, int kind) override
	{
		calls.push_back("attachbuffer:" + std::to_string(bytes) + ":" + std::to_string(kind));
		return answer("attachbuffer");
	}
	int buf_release(int kind) override { calls.push_back("buf_release:" + std::to_string(kind)); return answer("buf_release"); }
	int allocframe(int frames) override { calls.push_back("allocframe:" + std::to_string(frames)); return answer("allocframe"); }
	int firetrigger(int emulation, int param) override
	{
		calls.push_back("firetrigger:" + std::to_string(emulation) + ":" + std::to_string(param));
		return answer("firetrigger");
	}
	int getvalue_scanspeedmax(int32_t &max) override { max = 7; return answer("getvalue_scanspeedmax"); }
	/* Stays 3 after setvalue_scanspeed(), which records the speed without storing it. */
	int getvalue_scanspeed(int32_t &speed) override { speed = 3; return answer("getvalue_scanspeed"); }
	int setvalue_scanspeed(int speed) override { calls.push_back("setvalue_scanspeed:" + std::to_string(speed)); return answer("setvalue_scanspeed"); }
	int getvalue_framereadouttime(double &seconds) override { seconds = 0.25; return answer("getvalue_framereadouttime"); }
	int get_subarrayinq(int hbin, int vbin, int &r1, int &r2, int &r3, int &r4, int &r5, int &r6) override
	{
		calls.push_back("get_subarrayinq:" + std::to_string(hbin) + ":" + std::to_string(vbin));
		/* Six different numbers, so a test can tell which result ended up in which member of a
		   block. */
		r1 = 1; r2 = 2; r3 = 3; r4 = 4; r5 = 5; r6 = 6;
		return answer("get_subarrayinq");
	}
	int getvaluemap(int, int32_t &kind, const void *&map, int32_t &count) override
	{
		/* Static, because the caller gets a pointer to the table and reads it after this returns. */
		static const double values[3] = { 1, 2, 4 };
		kind = answer("valuemap_kind");
		map = values;
		count = 3;
		return answer("getvaluemap");
	}
	int getstring(int id, char *text, int bytes) override
	{
		calls.push_back("getstring:" + std::to_string(id));
		/* Leaves an empty, terminated text when there is room for one; a null pointer or a length
		   of 0 is left alone. */
		if (text != nullptr && bytes > 0)
			text[0] = 0;
		return answer("getstring");
	}
	/* The gating and IP address calls do not touch the block they are given, so it keeps the bytes
	   the caller put there. */
	int get_gatingattr(void *) override { return answer("get_gatingattr"); }
	int set_gatingvalue(void *) override { return answer("set_gatingvalue"); }
	int get_gatingvalue(void *) override { return answer("get_gatingvalue"); }
	int get_ipaddr(void *) override { return answer("get_ipaddr"); }
	int set_ipaddr(void *) override { return answer("set_ipaddr"); }
	int devsetdata(ZELODATA_HDR *, int) override { calls.push_back("devsetdata"); return answer("devsetdata"); }
	int devgetdata(ZELODATA_HDR *, int) override { calls.push_back("devgetdata"); return answer("devgetdata"); }

	/* From here on the operations ignore their arguments, record their bare name and return the
	   scripted answer. */
	int usermemory(int, void *, void *) override { calls.push_back("usermemory"); return answer("usermemory"); }
	int freeframe() override { calls.push_back("freeframe"); return answer("freeframe"); }
	int releasebuffer() override { calls.push_back("releasebuffer"); return answer("releasebuffer"); }
	int precapture(int) override { calls.push_back("precapture"); return answer("precapture"); }
	int capture() override { calls.push_back("capture"); return answer("capture"); }
	int _captureex(int) override { calls.push_back("_captureex"); return answer("_captureex"); }
	int captureex(int) override { calls.push_back("captureex"); return answer("captureex"); }
	int cap_start(int) override { calls.push_back("cap_start"); return answer("cap_start"); }
	int cap_bufrecord() override { calls.push_back("cap_bufrecord"); return answer("cap_bufrecord"); }
	int idle() override { calls.push_back("idle"); return answer("idle"); }
	int lockdata(void **, int32_t *, int) override { calls.push_back("lockdata"); return answer("lockdata"); }
	int lockbits(char **, int32_t *, int) override { calls.push_back("lockbits"); return answer("lockbits"); }
	int unlockdata() override { calls.push_back("unlockdata"); return answer("unlockdata"); }
	int unlockbits() override { calls.push_back("unlockbits"); return answer("unlockbits"); }
	int propertyvaluetext(int, void *, int) override { calls.push_back("propertyvaluetext"); return answer("propertyvaluetext"); }
	int propertyname(int, void *, int) override { calls.push_back("propertyname"); return answer("propertyname"); }
	/* Does not walk props: the id passed by reference stays as it was, whatever properties are
	   defined. */
	int getnextpropertyid(int, int, int32_t &, int) override { calls.push_back("getnextpropertyid"); return answer("getnextpropertyid"); }
	int queryparamcount(int32_t &) override { calls.push_back("queryparamcount"); return answer("queryparamcount"); }
	int queryparamid(int32_t *, int) override { calls.push_back("queryparamid"); return answer("queryparamid"); }
	int refreshbackfocusposini() override { calls.push_back("refreshbackfocusposini"); return answer("refreshbackfocusposini"); }
	int set_harmonious_parameters(void *, int) override { calls.push_back("set_harmonious_parameters"); return answer("set_harmonious_parameters"); }
	int getvalue_capability_datatype() override { calls.push_back("getvalue_capability_datatype"); return answer("getvalue_capability_datatype"); }
	int getvalue_capability_bitstype() override { calls.push_back("getvalue_capability_bitstype"); return answer("getvalue_capability_bitstype"); }
	int setvalue_bitstype(int) override { calls.push_back("setvalue_bitstype"); return answer("setvalue_bitstype"); }
	int setvalue_datatype(int) override { calls.push_back("setvalue_datatype"); return answer("setvalue_datatype"); }
	int getvalue_bitstype(int32_t &) override { calls.push_back("getvalue_bitstype"); return answer("getvalue_bitstype"); }
	int queryupdate(uint32_t &, int) override { calls.push_back("queryupdate"); return answer("queryupdate"); }
	int setvalue_triggermode(int) override { calls.push_back("setvalue_triggermode"); return answer("setvalue_triggermode"); }
	/* As with the other reference parameters in this group, the count is not written, so a caller
	   sees the value it started with. */
	int getvalue_framecount(int32_t &) override { calls.push_back("getvalue_framecount"); return answer("getvalue_framecount"); }
	int getvalue_dataframebytes(int32_t &) override { calls.push_back("getvalue_dataframebytes"); return answer("getvalue_dataframebytes"); }
	int setvalue_lutbitsinputrange(int, int) override { calls.push_back("setvalue_lutbitsinputrange"); return answer("setvalue_lutbitsinputrange"); }
	int setvalue_lutbitsoutputrange(uint8_t, uint8_t) override { calls.push_back("setvalue_lutbitsoutputrange"); return answer("setvalue_lutbitsoutputrange"); }
	/* Both overloads use one name: a scripted answer applies to the two of them, and calls cannot
	   show which one ran. */
	int getvalue_transferinfo(int32_t &, int32_t &) override { calls.push_back("getvalue_transferinfo"); return answer("getvalue_transferinfo"); }
	int getvalue_transferinfo(ZELOCAP_TRANSFERINFO *) override { calls.push_back("getvalue_transferinfo"); return answer("getvalue_transferinfo"); }
	int devsetdata_region(void *, int) override { calls.push_back("devsetdata_region"); return answer("devsetdata_region"); }
	int devsetdata_lut(void *, int) override { calls.push_back("devsetdata_lut"); return answer("devsetdata_lut"); }
	int devsetdata_directcomm(void *, int) override { calls.push_back("devsetdata_directcomm"); return answer("devsetdata_directcomm"); }
	/* Set and get have separate names here, so an entry in calls shows the direction as well as
	   the kind of data. */
	int devsetdata_directio(void *, int) override { calls.push_back("devsetdata_directio"); return answer("devsetdata_directio"); }
	int devgetdata_directio(void *, int) override { calls.push_back("devgetdata_directio"); return answer("devgetdata_directio"); }
	int devgetdata_auxdata(void *, int) override { calls.push_back("devgetdata_auxdata"); return answer("devgetdata_auxdata"); }
	int devgetdata_ipaddrv4(void *, int) override { calls.push_back("devgetdata_ipaddrv4"); return answer("devgetdata_ipaddrv4"); }
	int devsetdata_ipaddrv4(void *, int) override { calls.push_back("devsetdata_ipaddrv4"); return answer("devsetdata_ipaddrv4"); }
	int devgetdata_directgrab(void *, int) override { calls.push_back("devgetdata_directgrab"); return answer("devgetdata_directgrab"); }
	int devsetdata_directgrab(void *, int) override { calls.push_back("devsetdata_directgrab"); return answer("devsetdata_directgrab"); }
	int devgetdata_directcommode(void *, int) override { calls.push_back("devgetdata_directcommode"); return answer("devgetdata_directcommode"); }
	int devsetdata_directcommode(void *, int) override { calls.push_back("devsetdata_directcommode"); return answer("devsetdata_directcommode"); }
	int devgetdata_directgenicam(void *, int) override { calls.push_back("devgetdata_directgenicam"); return answer("devgetdata_directgenicam"); }
	int devsetdata_directgenicam(void *, int) override { calls.push_back("devsetdata_directgenicam"); return answer("devsetdata_directgenicam"); }};
