/*
 * Handle-less device object for wait and recording messages.
 *
 * The front library learns its address once at initialisation and sends
 * every zelowait_start/close/abort and zelorec_* message with it; the
 * handle the message is about travels in the message's extra word. It
 * serves no camera: every device operation answers "not implemented".
 */
#pragma once

#include "zelobase.h"

/* Declares a zelobase whose working parts are dispatch and the three wait_* methods; the device
   overrides refuse or answer a neutral value. dispatch picks the handle out of a message and
   passes it, not yet proven live, to a wait_* method or to the recording side. The class adds no
   data members, so its calls share no state beyond what the base holds and depend on the handles
   they are given. */
class ZELOWAIT;
class ZELOREC;

/* Derives from zelobase, so messages reach it through the same virtual dispatch as a camera
   device. The override keyword on each device call turns a changed signature in the base into a
   compile error here. */
class zeloproxy : public zelobase
{
public:
	zeloproxy();
	~zeloproxy() override;

	/* Serves three wait ids and the ids listed in the recording table, and refuses any other id. A
	   null msg is answered with INVALIDPARAM. */
	int32_t dispatch(ZELOMSG *msg) override;

	/* hwait and rec must not be null: dispatch tests both, and that the block has 16 bytes, before
	   it calls. */
	int wait_start(ZELOWAIT *hwait, ZELOWAIT_START *rec);
	/* This and wait_abort answer 1, or INVALIDWAITHANDLE when ZELOWAIT does not accept the handle. */
	int wait_close(ZELOWAIT *hwait);
	int wait_abort(ZELOWAIT *hwait);

	/* From here on the arguments are ignored and outputs are not written. */
	int on_open(const char *name, int by_application) override;
	int on_close(int mode, int by_application) override;
	int usermemory(int lock, void *first, void *last) override;
	int allocframe(int frames) override;
	int attachbuffer(void **frames, int bytes, int kind) override;
	int freeframe() override;
	int buf_release(int kind) override;
	int releasebuffer() override;
	int precapture(int mode) override;
	int capture() override;
	int _captureex(int frames) override;
	int captureex(int frames) override;
	int cap_start(int sequence) override;
	int cap_bufrecord() override;
	int idle() override;
	/* Waits are not run through this one, which refuses: wait_start calls the wait of the device
	   that the handle belongs to. */
	int wait(uint32_t *events, int timeout, void *cond) override;
	int firetrigger(int from_emulation, int param) override;
	int lockdata(void **pointer, int32_t *rowbytes, int index) override;
	int lockbits(char **pointer, int32_t *rowbytes, int index) override;
	int unlockdata() override;
	int unlockbits() override;
	int query_propertyvalue(int flag, int id, double &value, int option) override;
	int set_propertyvalue(int flag, int id, double value, int option) override;
	int get_propertyvalue(int flag, int id, double &value, int option) override;
	int setget_propertyvalue(int flag, int id, double &value, int option) override;
	int propertyattr(int flag, ZELOPROP_ATTR *attr, int bytes) override;
	int propertyvaluetext(int flag, void *rec, int bytes) override;
	int propertyname(int flag, void *rec, int bytes) override;
	int getnextpropertyid(int flag, int id, int32_t &next, int option) override;
	int queryparamcount(int32_t &count) override;
	int queryparamid(int32_t *ids, int count) override;
	int getvaluemap(int id, int32_t &kind, const void *&map, int32_t &count) override;
	int refreshbackfocusposini() override;
	int devsetdata(ZELODATA_HDR *hdr, int bytes) override;
	int devgetdata(ZELODATA_HDR *hdr, int bytes) override;
	/* False for either meaning of strict, so this object always reads as closed. */
	bool is_opened(int strict) override;
	bool is_busy() override;
	int getvalue_status(int32_t &status, int option) override;
	int set_harmonious_parameters(void *params, int status) override;
	void set_xml(void *xml) override;
	void set_relation(zelobase *related) override;
	int getstring(int id, char *text, int bytes) override;
	int getvalue_capability_functions() override;
	int getvalue_capability_datatype() override;
	int getvalue_capability_bitstype() override;
	int getvalue_capability_event() override;
	int setvalue_bitstype(int type) override;
	int setvalue_datatype(int type) override;
	int getvalue_bitstype(int32_t &type) override;
	int getvalue_datatype(int32_t &type) override;
	int queryupdate(uint32_t &flags, int option) override;
	int setvalue_triggermode(int mode) override;
	int getvalue_triggermode(int32_t &mode) override;
	int getvalue_framecount(int32_t &frames) override;
	int getvalue_dataframebytes(int32_t &bytes) override;
	int setvalue_lutbitsinputrange(int top, int bottom) override;
	int setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom) override;
	/* Both forms refuse, whether the caller passes two numbers or a record to fill. */
	int getvalue_transferinfo(int32_t &newest, int32_t &count) override;
	int getvalue_transferinfo(ZELOCAP_TRANSFERINFO *info) override;
	int getvalue_framereadouttime(double &seconds) override;
	int getvalue_scanspeed(int32_t &speed) override;
	int setvalue_scanspeed(int speed) override;
	int getvalue_scanspeedmax(int32_t &max) override;
	int get_subarrayinq(int hbin, int vbin, int &r1, int &r2, int &r3, int &r4, int &r5, int &r6) override;
	int get_gatingattr(void *attr) override;
	int set_gatingvalue(void *value) override;
	int get_gatingvalue(void *value) override;
	int set_ipaddr(void *addr) override;
	int get_ipaddr(void *addr) override;
	int devsetdata_region(void *rec, int bytes) override;
	int devsetdata_lut(void *rec, int bytes) override;
	int devsetdata_directcomm(void *rec, int bytes) override;
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int devgetdata_auxdata(void *rec, int bytes) override;
	int devgetdata_ipaddrv4(void *rec, int bytes) override;
	int devsetdata_ipaddrv4(void *rec, int bytes) override;
	int devgetdata_directgrab(void *rec, int bytes) override;
	int devsetdata_directgrab(void *rec, int bytes) override;
	int devgetdata_directcommode(void *rec, int bytes) override;
	int devsetdata_directcommode(void *rec, int bytes) override;
	int devgetdata_directgenicam(void *rec, int bytes) override;
	int devsetdata_directgenicam(void *rec, int bytes) override;
	/* Answers 1 without doing anything, so a caller that refreshes the properties as a last step
	   sees no failure. */
	int update_properties(int option) override;
};
