/*
 * Adapter of an old module that exports the old C functions by name: every
 * message is turned back into the call of the matching old function.
 */
#pragma once

#include <stddef.h>

#include "lnxzelodll.h"
#include "zeloapi3.h"

/* The old functions a module may export, in the order of the name table. */
struct zelo210functions {
	ZELOERR (*getlasterror)(HZELO, char *, int32_t);
	ZELOBOOL (*init)(void *, int32_t *, const char *);
	ZELOBOOL (*uninit)(void *, const char *);
	ZELOBOOL (*getmodelinfo)(int32_t, int32_t, char *, int32_t);
	ZELOBOOL (*open)(HZELO *, int32_t, const char *);
	ZELOBOOL (*close)(HZELO);
	ZELOBOOL (*getstring)(HZELO, int32_t, char *, int32_t);
	ZELOBOOL (*getcapability)(HZELO, uint32_t *, int32_t);
	ZELOBOOL (*getbitssize)(HZELO, ZELO_SIZE *);
	ZELOBOOL (*getbitstype)(HZELO, int32_t *);
	ZELOBOOL (*getdatasize)(HZELO, ZELO_SIZE *);
	ZELOBOOL (*getdatatype)(HZELO, int32_t *);
	ZELOBOOL (*setbitstype)(HZELO, int32_t);
	ZELOBOOL (*setdatatype)(HZELO, int32_t);
	ZELOBOOL (*queryupdate)(HZELO, uint32_t *, int32_t);
	ZELOBOOL (*getbinning)(HZELO, int32_t *);
	ZELOBOOL (*getexposuretime)(HZELO, double *);
	ZELOBOOL (*gettriggermode)(HZELO, int32_t *);
	ZELOBOOL (*gettriggerpolarity)(HZELO, int32_t *);
	ZELOBOOL (*setbinning)(HZELO, int32_t);
	ZELOBOOL (*setexposuretime)(HZELO, double);
	ZELOBOOL (*settriggermode)(HZELO, int32_t);
	ZELOBOOL (*settriggerpolarity)(HZELO, int32_t);
	ZELOBOOL (*precapture)(HZELO, int32_t);
	ZELOBOOL (*getdatarange)(HZELO, int32_t *, int32_t *);
	ZELOBOOL (*getdataframebytes)(HZELO, int32_t *);
	ZELOBOOL (*allocframe)(HZELO, int32_t);
	ZELOBOOL (*getframecount)(HZELO, int32_t *);
	ZELOBOOL (*capture)(HZELO);
	ZELOBOOL (*idle)(HZELO);
	ZELOBOOL (*wait)(HZELO, uint32_t *, int32_t, void *);
	ZELOBOOL (*getstatus)(HZELO, int32_t *);
	ZELOBOOL (*gettransferinfo)(HZELO, int32_t *, int32_t *);
	ZELOBOOL (*freeframe)(HZELO);
	ZELOBOOL (*attachbuffer)(HZELO, void **, int32_t);
	ZELOBOOL (*releasebuffer)(HZELO);
	ZELOBOOL (*lockdata)(HZELO, void **, int32_t *, int32_t);
	ZELOBOOL (*lockbits)(HZELO, uint8_t **, int32_t *, int32_t);
	ZELOBOOL (*unlockdata)(HZELO);
	ZELOBOOL (*unlockbits)(HZELO);
	ZELOBOOL (*setbitsinputlutrange)(HZELO, int32_t, int32_t);
	ZELOBOOL (*setbitsoutputlutrange)(HZELO, uint8_t, uint8_t);
	ZELOBOOL (*showpanel)(HZELO, void *, int32_t);
	ZELOBOOL (*extended)(HZELO, int32_t, void *, int32_t);
	ZELOBOOL (*firetrigger)(HZELO);
};

/* One row of the name table: where a resolved name goes. */
struct zelo210apientry {
	size_t offset;
	const char *name;
};

/* Rows in slot order, ended by a row with a null name. */
extern const zelo210apientry apientry[];

class zelodll210;

class zeloobj210 final : public callobj
{
public:
	zeloobj210();

	ZELOERR callproc(ZELOMSG *msg) override;
	const char *getModuleName() const override;

	zelodll210 *m_owner;
	int m_index;
	HZELO m_handle;
};

class zelodll210 : public lnxzelodll
{
public:
	zelodll210();
	~zelodll210() override;

	/* Resolves the name table; 0 when the library is no usable old module. */
	int resolve();

	ZELOERR init(void *instance, const char *option);
	ZELOERR init(_ZELOAPI_INITOPTION block);
	ZELOERR uninit(void *instance, const char *option) override;
	ZELOERR open(HZELO &handle, int index, const char *option);
	ZELOERR _getlasterror(HZELO handle, char *text, int bytes);
	ZELOERR lasterror(HZELO handle);
	ZELOERR calldll(HZELO handle, ZELOMSG *msg);

	int getdevicecount() override;
	ZELOERR on_init(int count) override;
	ZELOERR on_postinit() override;
	int count_of_callobj() override;
	callobj *get_callobj_index(int index) override;

	ZELOERR on_extended(HZELO h, int32_t command, void *data, int32_t bytes);
	ZELOERR on_getmodelinfo(int index, int32_t strid, char *buffer, int32_t bytes);
	ZELOERR on_getstring(HZELO h, int32_t strid, char *buffer, int32_t bytes);

private:
	/* The common answer of an old call: not 0 is success, 0 asks the module why. */
	ZELOERR answer(HZELO h, ZELOBOOL ok);

	int m_devicecount;
	zeloobj210 *m_callobjs;
	zelo210functions m_fn;
};
