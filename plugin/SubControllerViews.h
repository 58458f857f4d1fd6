// What a message sub-controller needs of the editor's views: a control with a tag and a value,
// and a text field that reports losing focus and its deletion. The editor's views implement
// these; the sub-controller never sees a view class.
#pragma once

#include <cstdint>

namespace MyCompanyName
{

class IMessageTextField;

class IMessageTextFieldListener
{
public:
    virtual ~IMessageTextFieldListener() = default;
    virtual void textFieldLostFocus (IMessageTextField* field) = 0;
    // Called once, before the field goes; the listener must forget the field.
    virtual void textFieldWillDelete (IMessageTextField* field) = 0;
};

class IMessageTextField
{
public:
    virtual ~IMessageTextField() = default;
    // UTF-8, valid until the text changes.
    virtual const char* getText() const = 0;
    virtual void setText (const char* utf8) = 0;
    virtual void addTextFieldListener (IMessageTextFieldListener* listener) = 0;
    virtual void removeTextFieldListener (IMessageTextFieldListener* listener) = 0;
};

class IMessageControl
{
public:
    virtual ~IMessageControl() = default;
    virtual int32_t getTag() const = 0;
    virtual float getValue() const = 0;
    virtual void setValue (float value) = 0;
    virtual void redraw() = 0;
};

// The sub-controller as the editor drives it. The editor's view tree owns it and deletes it
// with the views it serves.
class IMessageSubController
{
public:
    virtual ~IMessageSubController() = default;
    // Every text field created in the sub-controller's scope; the last one is served.
    virtual void verifyTextField (IMessageTextField* field) = 0;
    // A control in the scope was released.
    virtual void controlEndEdit (IMessageControl* control) = 0;
};

} // namespace MyCompanyName
