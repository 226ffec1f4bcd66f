// Per-thread last error of the camera module.
#include "zelothreaderr.h"

#include <new>
#include <string.h>

#include "qMisc.h"

namespace {
const int kGrowBy = 128;
}

zelothreaderr::zelothreaderr() : m_records(nullptr), m_capacity(0), m_count(0)
{
	m_records = new (std::nothrow) record[kGrowBy];
	if (m_records != nullptr)
		m_capacity = kGrowBy;
}

zelothreaderr::~zelothreaderr()
{
	delete[] m_records;
}

zelothreaderr::record *zelothreaderr::current_thread_error()
{
	uintptr_t me = (uintptr_t)qMisc::getthreadid();
	for (int i = 0; i < m_count; i++) {
		if (m_records[i].thread == me)
			return &m_records[i];
	}
	return nullptr;
}

zelothreaderr::record *zelothreaderr::new_thread_error()
{
	if (m_count >= m_capacity) {
		// Threads can add their first record from anywhere; the lock keeps
		// two of them from growing the array at once. A failed growth keeps
		// the records there are.
		record *grown = new (std::nothrow) record[m_capacity + kGrowBy];
		if (grown == nullptr)
			return nullptr;
		if (m_count > 0)
			memcpy(grown, m_records, sizeof(record) * m_count);
		delete[] m_records;
		m_records = grown;
		m_capacity += kGrowBy;
	}
	record *r = &m_records[m_count++];
	r->thread = (uintptr_t)qMisc::getthreadid();
	r->code = 0;
	return r;
}

int zelothreaderr::setlasterror(int32_t code)
{
	if (code >= 0)
		return 1;
	std::lock_guard<std::mutex> hold(m_lock);
	record *r = current_thread_error();
	if (r == nullptr)
		r = new_thread_error();
	if (r != nullptr)
		r->code = code;
	return 0;
}

int32_t zelothreaderr::getlasterror()
{
	std::lock_guard<std::mutex> hold(m_lock);
	record *r = current_thread_error();
	return r != nullptr ? r->code : 0;
}

int zelothreaderr::capacity()
{
	std::lock_guard<std::mutex> hold(m_lock);
	return m_capacity;
}

int zelothreaderr::count()
{
	std::lock_guard<std::mutex> hold(m_lock);
	return m_count;
}
