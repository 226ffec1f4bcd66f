/*
 * The old function-per-feature interface: each function packs its arguments
 * into a ZELOMSG and answers a BOOL; the code is read with zelo_getlasterror.
 */
#include "zeloEntry.h"

#include "portablelnx.h"
#include "troubleshoot.h"
#include "zeloapi3.h"

namespace {

// Goes through zelo213entry, so a negative code comes back as 0 and anything else as 1. The
// message is on the stack and is valid only during the call.
ZELOBOOL send213(void *handle, int32_t id, int32_t param = 0, void *data = nullptr,
		 int32_t bytes = 0, intptr_t extra = 0)
{
	ZELOMSG msg;
	msg.id = id;
	msg.param = param;
	msg.data = data;
	msg.bytes = bytes;
	msg.extra = extra;
	return zelo213entry(handle, &msg);
}

/* The instance travels in the 32-bit integer parameter; only old modules read it. */
int32_t instance_param(void *instance)
{
	// On a 64-bit platform the upper half of the pointer is dropped: 0x7f0012345678 becomes
	// 0x12345678. The result cannot be turned back into the pointer.
	return static_cast<int32_t>(reinterpret_cast<intptr_t>(instance));
}

// Only the address is carried, so the text must stay valid until the call returns.
intptr_t text_extra(const char *text)
{
	return reinterpret_cast<intptr_t>(text);
}

// Setters pass the address of their own copy of the value, and the byte count follows from the
// type: 4 for int32_t, 8 for double. Changing an argument's type therefore changes the message.
template<typename T>
ZELOBOOL send_value(HZELO h, int32_t id, T value)
{
	return send213(h, id, 0, &value, sizeof(T));
}

} /* namespace */

extern "C" {

ZELO_EXPORT ZELOBOOL zelo_init(void *instance, int32_t *pCount, const char *option)
{
	// The three argument places are all taken: instance in param, count as data, option text in
	// extra.
	return send213(nullptr, ZELOMSG_ID_ZELO_INIT, instance_param(instance), pCount, sizeof(int32_t),
		       text_extra(option));
}

ZELO_EXPORT ZELOBOOL zelo_uninit(void *instance, const char *option)
{
	return send213(nullptr, ZELOMSG_ID_ZELO_UNINIT, instance_param(instance), nullptr, 0, text_extra(option));
}

ZELO_EXPORT ZELOBOOL zelo_getmodelinfo(int32_t index, int32_t iString, char *buf, int32_t bytes)
{
	// The string id takes param, which leaves extra for the index; zelo_open has its index in
	// param instead.
	return send213(nullptr, ZELOMSG_ID_ZELO_GETMODELINFO, iString, buf, bytes, index);
}

ZELO_EXPORT ZELOBOOL zelo_open(HZELO *phzelo, int32_t index, const char *option)
{
	// On failure the function leaves before *phzelo is read, as no handle has been handed out for
	// the workaround.
	if (!send213(nullptr, ZELOMSG_ID_ZELO_OPEN, index, phzelo, sizeof(HZELO), text_extra(option)))
		return 0;
	troubleshoot_on_open(*phzelo);
	// The answer is 1 whatever happened in the workaround; the open itself has already succeeded.
	return 1;
}

// Builds its message by hand and uses zelo220entry, since the error code is the answer here.
// send213 would fold it to 0 or 1.
ZELO_EXPORT ZELOERR zelo_getlasterror(HZELO h, char *buf, int32_t bytes)
{
	ZELOMSG msg;
	msg.id = ZELOMSG_ID_ZELO_GETLASTERROR;
	msg.param = 0;
	msg.data = buf;
	msg.bytes = bytes;
	msg.extra = 0;
	return zelo220entry(h, &msg);
}

ZELO_EXPORT ZELOBOOL zelo_close(HZELO h)
{
	return send213(h, ZELOMSG_ID_ZELO_CLOSE);
}

ZELO_EXPORT ZELOBOOL zelo_getstring(HZELO h, int32_t iString, char *buf, int32_t bytes)
{
	return send213(h, ZELOMSG_ID_ZELO_GETSTRING, iString, buf, bytes);
}

ZELO_EXPORT ZELOBOOL zelo_getcapability(HZELO h, uint32_t *capability, int32_t kind)
{
	// The kind selects which capability is asked for and goes in param; the answer has room for
	// one 32-bit word.
	return send213(h, ZELOMSG_ID_ZELO_GETCAPABILITY, kind, capability, sizeof(uint32_t));
}

ZELO_EXPORT ZELOBOOL zelo_getbitssize(HZELO h, ZELO_SIZE *size)
{
	return send213(h, ZELOMSG_ID_ZELO_GETBITSSIZE, 0, size, sizeof(ZELO_SIZE));
}

ZELO_EXPORT ZELOBOOL zelo_getbitssizeex(HZELO h, ZELO_SIZE *size)
{
	// Same message as zelo_getbitssize; the two functions differ in name only.
	return send213(h, ZELOMSG_ID_ZELO_GETBITSSIZE, 0, size, sizeof(ZELO_SIZE));
}

ZELO_EXPORT ZELOBOOL zelo_getbitstype(HZELO h, int32_t *type)
{
	return send213(h, ZELOMSG_ID_ZELO_GETBITSTYPE, 0, type, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_getdatasize(HZELO h, ZELO_SIZE *size)
{
	return send213(h, ZELOMSG_ID_ZELO_GETDATASIZE, 0, size, sizeof(ZELO_SIZE));
}

ZELO_EXPORT ZELOBOOL zelo_getdatasizeex(HZELO h, ZELO_SIZE *size)
{
	// Same message as zelo_getdatasize.
	return send213(h, ZELOMSG_ID_ZELO_GETDATASIZE, 0, size, sizeof(ZELO_SIZE));
}

ZELO_EXPORT ZELOBOOL zelo_getdatatype(HZELO h, int32_t *type)
{
	return send213(h, ZELOMSG_ID_ZELO_GETDATATYPE, 0, type, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_setbitstype(HZELO h, int32_t type)
{
	// The value goes as data with param left at 0, so the receiver has to read it through the
	// pointer.
	return send_value(h, ZELOMSG_ID_ZELO_SETBITSTYPE, type);
}

ZELO_EXPORT ZELOBOOL zelo_setdatatype(HZELO h, int32_t type)
{
	return send_value(h, ZELOMSG_ID_ZELO_SETDATATYPE, type);
}

ZELO_EXPORT ZELOBOOL zelo_queryupdate(HZELO h, uint32_t *flags, int32_t option)
{
	// The option goes in extra, and param stays 0.
	return send213(h, ZELOMSG_ID_ZELO_QUERYUPDATE, 0, flags, sizeof(uint32_t), option);
}

ZELO_EXPORT ZELOBOOL zelo_getbinning(HZELO h, int32_t *binning)
{
	return send213(h, ZELOMSG_ID_ZELO_GETBINNING, 0, binning, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_getexposuretime(HZELO h, double *sec)
{
	return send213(h, ZELOMSG_ID_ZELO_GETEXPOSURETIME, 0, sec, sizeof(double));
}

ZELO_EXPORT ZELOBOOL zelo_gettriggermode(HZELO h, int32_t *mode)
{
	return send213(h, ZELOMSG_ID_ZELO_GETTRIGGERMODE, 0, mode, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_gettriggerpolarity(HZELO h, int32_t *polarity)
{
	return send213(h, ZELOMSG_ID_ZELO_GETTRIGGERPOLARITY, 0, polarity, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_setbinning(HZELO h, int32_t binning)
{
	return send_value(h, ZELOMSG_ID_ZELO_SETBINNING, binning);
}

ZELO_EXPORT ZELOBOOL zelo_setexposuretime(HZELO h, double sec)
{
	// The template type is double here, so 8 bytes are sent, where the integer setters around it
	// send 4.
	return send_value(h, ZELOMSG_ID_ZELO_SETEXPOSURETIME, sec);
}

ZELO_EXPORT ZELOBOOL zelo_settriggermode(HZELO h, int32_t mode)
{
	return send_value(h, ZELOMSG_ID_ZELO_SETTRIGGERMODE, mode);
}

ZELO_EXPORT ZELOBOOL zelo_settriggerpolarity(HZELO h, int32_t polarity)
{
	return send_value(h, ZELOMSG_ID_ZELO_SETTRIGGERPOLARITY, polarity);
}

ZELO_EXPORT ZELOBOOL zelo_lockusermemory(HZELO h, void *buffer, intptr_t second)
{
	// Lock and unlock share one message id; param tells them apart, 1 to lock and 0 to unlock. The
	// byte count is 0, so the buffer's length is not told.
	return send213(h, ZELOMSG_ID_ZELO_USERMEMORY, 1, buffer, 0, second);
}

ZELO_EXPORT ZELOBOOL zelo_unlockusermemory(HZELO h, void *buffer, intptr_t second)
{
	return send213(h, ZELOMSG_ID_ZELO_USERMEMORY, 0, buffer, 0, second);
}

ZELO_EXPORT ZELOBOOL zelo_precapture(HZELO h, int32_t capmode)
{
	return send213(h, ZELOMSG_ID_ZELO_PRECAPTURE, capmode);
}

ZELO_EXPORT ZELOBOOL zelo_getdatarange(HZELO h, int32_t *pMax, int32_t *pBitsize)
{
	// A message has room for one data pointer. The second output's address therefore travels in
	// extra, without a byte count, and the receiver has to know that it is an int32_t.
	return send213(h, ZELOMSG_ID_ZELO_GETDATARANGE, 0, pMax, sizeof(int32_t), reinterpret_cast<intptr_t>(pBitsize));
}

ZELO_EXPORT ZELOBOOL zelo_getdataframebytes(HZELO h, int32_t *pBytes)
{
	return send213(h, ZELOMSG_ID_ZELO_GETDATAFRAMEBYTES, 0, pBytes, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_allocframe(HZELO h, int32_t framecount)
{
	return send213(h, ZELOMSG_ID_ZELO_ALLOCFRAME, framecount);
}

ZELO_EXPORT ZELOBOOL zelo_getframecount(HZELO h, int32_t *pCount)
{
	return send213(h, ZELOMSG_ID_ZELO_GETFRAMECOUNT, 0, pCount, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_capture(HZELO h)
{
	return send213(h, ZELOMSG_ID_ZELO_CAPTURE);
}

ZELO_EXPORT ZELOBOOL zelo_idle(HZELO h)
{
	return send213(h, ZELOMSG_ID_ZELO_IDLE);
}

ZELO_EXPORT ZELOBOOL zelo_wait(HZELO h, uint32_t *pEvent, int32_t timeout, void *abortsignal)
{
	// The event word is passed by address and may be changed by the call, so a caller that loops
	// should set it again before each wait, as troubleshoot_on_open does with 31.
	return send213(h, ZELOMSG_ID_ZELO_WAIT, timeout, pEvent, sizeof(uint32_t),
		       reinterpret_cast<intptr_t>(abortsignal));
}

ZELO_EXPORT ZELOBOOL zelo_getstatus(HZELO h, int32_t *pStatus)
{
	return send213(h, ZELOMSG_ID_ZELO_GETSTATUS, 0, pStatus, sizeof(int32_t));
}

ZELO_EXPORT ZELOBOOL zelo_gettransferinfo(HZELO h, int32_t *pNewestFrame, int32_t *pFrameCount)
{
	// As in zelo_getdatarange, the byte count covers the first output only; the frame count's
	// address is in extra.
	return send213(h, ZELOMSG_ID_ZELO_GETTRANSFERINFO, 0, pNewestFrame, sizeof(int32_t),
		       reinterpret_cast<intptr_t>(pFrameCount));
}

ZELO_EXPORT ZELOBOOL zelo_freeframe(HZELO h)
{
	return send213(h, ZELOMSG_ID_ZELO_FREEFRAME);
}

ZELO_EXPORT ZELOBOOL zelo_attachbuffer(HZELO h, void **frames, int32_t size)
{
	// The size is that of the pointer array in bytes, not a number of frames: three 8-byte
	// pointers make 24.
	return send213(h, ZELOMSG_ID_ZELO_ATTACHBUFFER, 0, frames, size);
}

ZELO_EXPORT ZELOBOOL zelo_releasebuffer(HZELO h)
{
	// Buffers that were attached belong to the caller, who should release them here before freeing
	// the memory, as troubleshoot_on_open does.
	return send213(h, ZELOMSG_ID_ZELO_RELEASEBUFFER);
}

/* The frame's address is written through pTop: the byte count is a pointer's. */
ZELO_EXPORT ZELOBOOL zelo_lockdata(HZELO h, void **pTop, int32_t *pRowbytes, int32_t frame)
{
	return send213(h, ZELOMSG_ID_ZELO_LOCKDATA, frame, pTop, sizeof(*pTop), reinterpret_cast<intptr_t>(pRowbytes));
}

ZELO_EXPORT ZELOBOOL zelo_lockbits(HZELO h, uint8_t **pTop, int32_t *pRowbytes, int32_t frame)
{
	// sizeof does not evaluate its operand, so a null pTop is not dereferenced here; it is passed
	// on as null data.
	return send213(h, ZELOMSG_ID_ZELO_LOCKBITS, frame, pTop, sizeof(*pTop), reinterpret_cast<intptr_t>(pRowbytes));
}

ZELO_EXPORT ZELOBOOL zelo_unlockdata(HZELO h)
{
	return send213(h, ZELOMSG_ID_ZELO_UNLOCKDATA);
}

ZELO_EXPORT ZELOBOOL zelo_unlockbits(HZELO h)
{
	return send213(h, ZELOMSG_ID_ZELO_UNLOCKBITS);
}

ZELO_EXPORT ZELOBOOL zelo_setbitsinputlutrange(HZELO h, int32_t inMax, int32_t inMin)
{
	// Two plain numbers need no data pointer: the maximum goes in param and the minimum in extra,
	// in the order of the arguments.
	return send213(h, ZELOMSG_ID_ZELO_SETBITSINPUTLUTRANGE, inMax, nullptr, 0, inMin);
}

ZELO_EXPORT ZELOBOOL zelo_setbitsoutputlutrange(HZELO h, uint8_t outMax, uint8_t outMin)
{
	// The limits are unsigned bytes and widen without a sign, so 255 arrives as 255 and not as -1.
	return send213(h, ZELOMSG_ID_ZELO_SETBITSOUTPUTLUTRANGE, outMax, nullptr, 0, outMin);
}

ZELO_EXPORT ZELOBOOL zelo_showpanel(HZELO h, void *, int32_t)
{
	// The second and third arguments are accepted but not sent; zelodev_showpanel, by contrast,
	// passes its option on.
	return send213(h, ZELOMSG_ID_ZELO_SHOWPANEL);
}

ZELO_EXPORT ZELOBOOL zelo_extended(HZELO h, int32_t command, void *data, int32_t bytes)
{
	// The command is used as the message id itself, so its value must not collide with an id meant
	// for something else.
	return send213(h, command, 0, data, bytes);
}

ZELO_EXPORT ZELOBOOL zelo_firetrigger(HZELO h)
{
	return send213(h, ZELOMSG_ID_ZELO_FIRETRIGGER);
}

ZELO_EXPORT ZELOBOOL zelo_getpropertyattr(HZELO h, ZELOPROP_ATTR *param)
{
	// The size word is read from the record, so null has to be handled first. The caller must set
	// that word before the call, as troubleshoot_on_open does after its memset.
	if (!param)
		return send213(h, ZELOMSG_ID_ZELO_GETPROPERTYATTR);
	return send213(h, ZELOMSG_ID_ZELO_GETPROPERTYATTR, 0, param, param->size);
}

ZELO_EXPORT ZELOBOOL zelo_getpropertyvalue(HZELO h, int32_t iProp, double *pValue)
{
	return send213(h, ZELOMSG_ID_ZELO_GETPROPERTYVALUE, iProp, pValue, sizeof(double));
}

ZELO_EXPORT ZELOBOOL zelo_setpropertyvalue(HZELO h, int32_t iProp, double fValue)
{
	// Points at the local copy of the value, which lasts only until the call returns.
	return send213(h, ZELOMSG_ID_ZELO_SETPROPERTYVALUE, iProp, &fValue, sizeof(double));
}

ZELO_EXPORT ZELOBOOL zelo_setgetpropertyvalue(HZELO h, int32_t iProp, double *pValue, int32_t option)
{
	// The same double carries the wanted value in and offers room for the answer.
	return send213(h, ZELOMSG_ID_ZELO_SETGETPROPERTYVALUE, iProp, pValue, sizeof(double), option);
}

ZELO_EXPORT ZELOBOOL zelo_querypropertyvalue(HZELO h, int32_t iProp, double *pValue, int32_t option)
{
	return send213(h, ZELOMSG_ID_ZELO_QUERYPROPERTYVALUE, iProp, pValue, sizeof(double), option);
}

ZELO_EXPORT ZELOBOOL zelo_getpropertyvaluetext(HZELO h, ZELOPROP_VALUETEXT *param)
{
	/* A missing record, or one too short to hold the members the query is
	 * built from, is a calling error, told through the last error like any other. */
	if (!param || param->size < static_cast<int32_t>(sizeof(ZELOPROP_VALUETEXT)))
		return send213(h, ZELOMSG_ID_ZELO_GETPROPERTYVALUETEXT);
	// The query holds pointers into the caller's record, so the answer needs no copying back.
	_ZELOPARAM_PROPERTYVALUETEXT query = make_valuetext_query(param);
	return send213(h, ZELOMSG_ID_ZELO_GETPROPERTYVALUETEXT, 0, &query, sizeof(query));
}

ZELO_EXPORT ZELOBOOL zelo_getpropertyname(HZELO h, int32_t iProp, char *text, int32_t textbytes)
{
	_ZELOPARAM_PROPERTYNAME query = make_name_query(iProp, text, textbytes);
	// A positive code, such as a text length, comes back as 1 through the BOOL entry;
	// zeloprop_getname has to do that step itself.
	return send213(h, ZELOMSG_ID_ZELO_GETPROPERTYNAME, 0, &query, sizeof(query));
}

ZELO_EXPORT ZELOBOOL zelo_getnextpropertyid(HZELO h, int32_t *pProp, int32_t option)
{
	// The starting id is taken from *pProp, or is 0 when pProp is null, and data points at the
	// same variable.
	return send213(h, ZELOMSG_ID_ZELO_GETNEXTPROPERTYID, pProp ? *pProp : 0, pProp, sizeof(int32_t), option);
}

} /* extern "C" */
